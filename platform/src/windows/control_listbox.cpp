// List boxes: single or multiple selection, sorted or not, owner-drawn.
// The user's clicks and keys tell the parent (LBN_SELCHANGE with
// LBS_NOTIFY); the program's selection messages do not. Rows scroll with
// the keys, the wheel and WM_VSCROLL; with WS_VSCROLL a scroll bar shows
// when they do not fit (always, with LBS_DISABLENOSCROLL).
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

struct ListBoxData : ControlData {
    ItemList list;
    int selected = -1; // single selection
    int caret = -1;
    int top = 0;
    UINT itemHeight = 16;
    bool focused = false;
};

bool Multiple(HWND box) { return (StyleOf(box) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDrawn(HWND box) { return (StyleOf(box) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool KeepsStrings(HWND box) { return !OwnerDrawn(box) || (StyleOf(box) & LBS_HASSTRINGS); }
bool Notifies(HWND box) { return (StyleOf(box) & LBS_NOTIFY) != 0; }

ListItem ItemFrom(HWND box, LPARAM lParam) {
    ListItem item;
    if (KeepsStrings(box))
        item.text = WideFrom(reinterpret_cast<LPCWSTR>(lParam));
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    return item;
}

// Inside the border: the rows' area and, when shown, the scroll bar's.
struct Layout {
    RECT rows{};
    RECT bar{};
    bool hasBar = false;
};

RECT Inner(HWND box) {
    RECT inner = ClientRectOf(box);
    if ((StyleOf(box) & WS_BORDER) || (ExStyleOf(box) & WS_EX_CLIENTEDGE))
        InflateRect(&inner, -2, -2);
    return inner;
}

int RowsFitting(const RECT& area, const ListBoxData& data) {
    return std::max<LONG>(1, (area.bottom - area.top) / std::max<LONG>(1, static_cast<LONG>(data.itemHeight)));
}

Layout LayoutOf(HWND box, const ListBoxData& data) {
    Layout layout;
    layout.rows = Inner(box);
    DWORD style = StyleOf(box);
    layout.hasBar = (style & WS_VSCROLL) &&
                    (data.list.Count() > RowsFitting(layout.rows, data) || (style & LBS_DISABLENOSCROLL));
    if (layout.hasBar) {
        layout.bar = layout.rows;
        layout.bar.left = layout.rows.right = std::max(layout.rows.left, layout.rows.right - GetSystemMetrics(SM_CXVSCROLL));
    }
    return layout;
}

RowWindow RowsOf(HWND box, const ListBoxData& data) {
    return RowWindow{data.list.Count(), data.top, RowsFitting(LayoutOf(box, data).rows, data)};
}

void ScrollTo(HWND box, ListBoxData& data, int top) {
    top = RowsOf(box, data).ClampTop(top);
    if (top != data.top) {
        data.top = top;
        InvalidateRect(box, nullptr, TRUE);
    }
}

void Inserted(ListBoxData& data, int at) {
    if (at >= 0 && data.selected >= at)
        ++data.selected;
}

void UserPick(HWND box, ListBoxData& data, int index) {
    if (!data.list.Valid(index) || (StyleOf(box) & LBS_NOSEL))
        return;
    if (Multiple(box)) {
        auto& item = data.list.items[static_cast<std::size_t>(index)];
        item.selected = !item.selected;
    } else {
        data.selected = index;
    }
    data.caret = index;
    ScrollTo(box, data, RowsOf(box, data).TopShowing(index));
    InvalidateRect(box, nullptr, TRUE);
    if (Notifies(box))
        NotifyCommand(box, LBN_SELCHANGE);
}

void Paint(HWND box, HDC hdc, const ListBoxData& data) {
    RECT client = ClientRectOf(box);
    FillRect(hdc, &client, ControlBrush(box, hdc, WM_CTLCOLORLISTBOX));
    if ((StyleOf(box) & WS_BORDER) || (ExStyleOf(box) & WS_EX_CLIENTEDGE))
        Draw3dFrame(hdc, client, true);
    Layout layout = LayoutOf(box, data);
    RECT inner = layout.rows;
    LONG y = inner.top;
    for (int i = data.top; i < data.list.Count() && y < inner.bottom; ++i) {
        auto& item = data.list.items[static_cast<std::size_t>(i)];
        RECT row{inner.left, y, inner.right, y + static_cast<LONG>(data.itemHeight)};
        bool selected = Multiple(box) ? item.selected : i == data.selected;
        if (OwnerDrawn(box)) {
            UINT state = (selected ? ODS_SELECTED : 0) | (data.focused && i == data.caret ? ODS_FOCUS : 0) |
                         (IsWindowEnabled(box) ? 0 : ODS_DISABLED);
            SendDrawItem(box, hdc, ODT_LISTBOX, static_cast<UINT>(i), ODA_DRAWENTIRE, state, row, item.data);
        } else {
            if (selected) {
                FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            }
            RECT text = row;
            text.left += 2;
            DrawControlText(box, hdc, item.text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
            if (data.focused && i == data.caret)
                DrawFocusRect(hdc, &row);
        }
        y = row.bottom;
    }
    if (layout.hasBar) {
        RowWindow rows = RowsOf(box, data);
        DrawScrollBar(hdc, layout.bar, true, data.top, rows.page, rows.count);
    }
}

} // namespace

bool ListBoxUserPick(HWND box, int index, bool doubleClick) {
    auto data = ControlOf<ListBoxData>(box);
    if (!data || !IsWindowEnabled(box) || !data->list.Valid(index))
        return false;
    if (GetFocus() != box)
        SetFocus(box);
    UserPick(box, *data, index);
    if (doubleClick && Notifies(box))
        NotifyCommand(box, LBN_DBLCLK);
    return true;
}

LRESULT ListBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto data = EnsureControl<ListBoxData>(box);
    if (!data)
        return 0;
    auto& list = data->list;
    switch (message) {
    case WM_CREATE:
        if (OwnerDrawn(box))
            data->itemHeight = SendMeasureItem(box, ODT_LISTBOX, 0, data->itemHeight, 0);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
        ListItem item = ItemFrom(box, lParam);
        int at = (StyleOf(box) & LBS_SORT) ? list.AddSorted(std::move(item)) : list.Insert(-1, std::move(item));
        Inserted(*data, at);
        InvalidateRect(box, nullptr, TRUE);
        return at;
    }
    case LB_INSERTSTRING: {
        int at = list.Insert(static_cast<int>(wParam), ItemFrom(box, lParam));
        if (at < 0)
            return LB_ERR;
        Inserted(*data, at);
        InvalidateRect(box, nullptr, TRUE);
        return at;
    }
    case LB_DELETESTRING: {
        int index = static_cast<int>(wParam);
        if (!list.Remove(index))
            return LB_ERR;
        if (index == data->selected)
            data->selected = -1;
        else if (index < data->selected)
            --data->selected;
        data->top = RowsOf(box, *data).ClampTop(data->top);
        InvalidateRect(box, nullptr, TRUE);
        return list.Count();
    }
    case LB_RESETCONTENT:
        list.items.clear();
        data->selected = data->caret = -1;
        data->top = 0;
        InvalidateRect(box, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return list.Count();
    case LB_SETCURSEL: {
        if (Multiple(box))
            return LB_ERR;
        int index = static_cast<int>(wParam);
        data->selected = list.Valid(index) ? index : -1;
        data->caret = data->selected;
        ScrollTo(box, *data, RowsOf(box, *data).TopShowing(data->selected));
        InvalidateRect(box, nullptr, TRUE);
        return data->selected >= 0 ? data->selected : LB_ERR;
    }
    case LB_GETCURSEL:
        return Multiple(box) ? data->caret : data->selected;
    case LB_SETSEL: {
        if (!Multiple(box))
            return LB_ERR;
        int index = static_cast<int>(lParam);
        if (index == -1) {
            for (auto& item : list.items)
                item.selected = wParam != 0;
        } else if (list.Valid(index)) {
            list.items[static_cast<std::size_t>(index)].selected = wParam != 0;
        } else {
            return LB_ERR;
        }
        InvalidateRect(box, nullptr, TRUE);
        return 0;
    }
    case LB_GETSEL: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return LB_ERR;
        return Multiple(box) ? list.items[static_cast<std::size_t>(index)].selected : index == data->selected;
    }
    case LB_GETSELCOUNT:
        if (!Multiple(box))
            return LB_ERR;
        return std::count_if(list.items.begin(), list.items.end(), [](auto& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!Multiple(box))
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        for (int i = 0; i < list.Count() && n < static_cast<int>(wParam); ++i)
            if (list.items[static_cast<std::size_t>(i)].selected && out)
                out[n++] = i;
        return n;
    }
    case LB_GETTEXT: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index) || !lParam)
            return LB_ERR;
        auto& item = list.items[static_cast<std::size_t>(index)];
        if (!KeepsStrings(box)) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = item.data;
            return sizeof(ULONG_PTR);
        }
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        std::copy(item.text.begin(), item.text.end(), out);
        out[item.text.size()] = 0;
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return LB_ERR;
        return static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].text.size());
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return list.Find(static_cast<int>(wParam), WideFrom(reinterpret_cast<LPCWSTR>(lParam)),
                         message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int found = list.Find(static_cast<int>(wParam), WideFrom(reinterpret_cast<LPCWSTR>(lParam)), false);
        if (found < 0)
            return LB_ERR;
        if (Multiple(box))
            list.items[static_cast<std::size_t>(found)].selected = true;
        else
            data->selected = found;
        InvalidateRect(box, nullptr, TRUE);
        return found;
    }
    case LB_GETITEMDATA: {
        int index = static_cast<int>(wParam);
        return list.Valid(index) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return LB_ERR;
        list.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case LB_SETTOPINDEX: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index))
            return LB_ERR;
        ScrollTo(box, *data, index);
        return 0;
    }
    case LB_GETTOPINDEX:
        return data->top;
    case LB_SETITEMHEIGHT:
        data->itemHeight = static_cast<UINT>(LOWORD(lParam));
        InvalidateRect(box, nullptr, TRUE);
        return 0;
    case LB_GETITEMHEIGHT:
        return data->itemHeight;
    case LB_GETITEMRECT: {
        int index = static_cast<int>(wParam);
        if (!list.Valid(index) || !lParam)
            return LB_ERR;
        RECT rows = LayoutOf(box, *data).rows;
        LONG y = rows.top + static_cast<LONG>((index - data->top) * static_cast<int>(data->itemHeight));
        *reinterpret_cast<RECT*>(lParam) = {rows.left, y, rows.right, y + static_cast<LONG>(data->itemHeight)};
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!IsWindowEnabled(box))
            return 0;
        LONG y = GET_Y_LPARAM(lParam) - LayoutOf(box, *data).rows.top;
        int index = y < 0 ? -1 : data->top + static_cast<int>(y / static_cast<LONG>(std::max<UINT>(1, data->itemHeight)));
        ListBoxUserPick(box, index, message == WM_LBUTTONDBLCLK);
        if (!list.Valid(index))
            SetFocus(box);
        return 0;
    }
    case WM_KEYDOWN: {
        int from = Multiple(box) ? data->caret : data->selected;
        auto next = RowsOf(box, *data).RowAfterKey(static_cast<UINT>(wParam), from);
        if (!next)
            return 0;
        // Single selection follows the caret; in a multiple one the caret moves alone.
        if (*next != from && !Multiple(box)) {
            UserPick(box, *data, *next);
        } else {
            data->caret = *next;
            ScrollTo(box, *data, RowsOf(box, *data).TopShowing(*next));
            InvalidateRect(box, nullptr, TRUE);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        ScrollTo(box, *data, RowsOf(box, *data).TopAfterWheel(GET_WHEEL_DELTA_WPARAM(wParam)));
        return 0;
    case WM_VSCROLL:
        ScrollTo(box, *data, RowsOf(box, *data).TopAfterScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))));
        return 0;
    case WM_SETFOCUS:
        data->focused = true;
        InvalidateRect(box, nullptr, TRUE);
        if (Notifies(box))
            NotifyCommand(box, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        data->focused = false;
        InvalidateRect(box, nullptr, TRUE);
        if (Notifies(box))
            NotifyCommand(box, LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(box, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(box, &ps))
            Paint(box, hdc, *data);
        EndPaint(box, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(box, message, wParam, lParam);
    }
}

} // namespace platform::windows
