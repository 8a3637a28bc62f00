// Tab controls: a row of tabs over a display area. A click asks the parent
// first (TCN_SELCHANGING, which it may refuse) and then tells it
// (TCN_SELCHANGE); TCM_SETCURSEL tells nobody.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// `image` and `state` are stored and returned through TCITEMW but are not drawn by Paint.
struct TabItem {
    std::u16string text;
    LPARAM param = 0;
    int image = -1;
    DWORD state = 0;
};

// `selected` is -1 when no tab is selected. A `focusItem` of -1 makes TCM_GETCURFOCUS report the
// selected tab instead.
struct TabData : ControlData {
    std::vector<TabItem> items;
    int selected = -1;
    int focusItem = -1;
};

// This height is also where the display area begins in Paint and in TCM_ADJUSTRECT.
LONG RowHeight(HWND tab) { return ControlFontHeight(tab) + 8; }

// The text is measured on a memory DC holding the control's font. Tabs run left to right from x 2,
// each 12 pixels wider than its text, spanning from y 2 to the row height. For example, texts 30
// and 50 wide give 2..44 and 44..106.
std::vector<RECT> TabRects(HWND tab, const TabData& d) {
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, ControlFont(tab));
    LONG height = RowHeight(tab), x = 2;
    std::vector<RECT> out;
    for (auto& item : d.items) {
        SIZE size{0, 0};
        GetTextExtentPoint32W(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &size);
        out.push_back({x, 2, x + size.cx + 12, height});
        x += size.cx + 12;
    }
    DeleteDC(hdc);
    return out;
}

// Only the fields named in the mask change. Of the state, only the bits in dwStateMask are
// replaced.
void Fill(TabItem& item, const TCITEMW& in) {
    if (in.mask & TCIF_TEXT)
        item.text = WideFrom(in.pszText);
    if (in.mask & TCIF_PARAM)
        item.param = in.lParam;
    if (in.mask & TCIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & TCIF_STATE)
        item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

// The body frame sits under the tab row. The selected tab grows two pixels each way and reaches
// one pixel below the row, over the body frame's top line.
void Paint(HWND tab, HDC hdc, const TabData& d) {
    RECT client = ClientRectOf(tab);
    FillRect(hdc, &client, ControlBrush(tab, hdc, WM_CTLCOLORSTATIC));
    LONG height = RowHeight(tab);
    RECT body{0, height, client.right, client.bottom};
    Draw3dFrame(hdc, body, false);
    auto rects = TabRects(tab, d);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        bool selected = static_cast<int>(i) == d.selected;
        if (selected)
            InflateRect(&r, 2, 2);
        r.bottom = height + (selected ? 1 : 0);
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(hdc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        DrawControlText(tab, hdc, d.items[i].text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}

} // namespace

// The result is false when the control is disabled, the index is out of range or the parent
// refuses. It is true without any notification when the tab is already selected, and the focus
// item follows a new selection.
bool TabUserSelect(HWND tab, int index) {
    auto d = ControlOf<TabData>(tab);
    if (!d || !IsWindowEnabled(tab) || index < 0 || index >= static_cast<int>(d->items.size()))
        return false;
    if (index == d->selected)
        return true;
    NMHDR hdr{};
    if (NotifyParent(tab, hdr, TCN_SELCHANGING))
        return false; // the parent keeps the page
    d->selected = d->focusItem = index;
    InvalidateRect(tab, nullptr, TRUE);
    NotifyParent(tab, hdr, TCN_SELCHANGE);
    return true;
}

LRESULT TabProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<TabData>(tab);
    if (!d)
        return 0;
    int count = static_cast<int>(d->items.size());
    // For most messages wParam is a tab index.
    int index = static_cast<int>(wParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TCM_INSERTITEMW: {
        auto* in = reinterpret_cast<const TCITEMW*>(lParam);
        if (!in || index < 0)
            return -1;
        // An index past the end appends.
        index = std::min(index, count);
        TabItem item;
        Fill(item, *in);
        d->items.insert(d->items.begin() + index, item);
        // The first tab inserted becomes selected. Inserting at or before the selection moves it
        // along so the same tab stays selected: with 2 selected, inserting at 1 makes it 3.
        if (d->selected < 0)
            d->selected = 0; // the first tab is selected
        else if (index <= d->selected)
            ++d->selected;
        InvalidateRect(tab, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        auto* io = reinterpret_cast<TCITEMW*>(lParam);
        if (!io || index < 0 || index >= count)
            return FALSE;
        auto& item = d->items[static_cast<std::size_t>(index)];
        if (message == TCM_SETITEMW) {
            Fill(item, *io);
            InvalidateRect(tab, nullptr, TRUE);
            return TRUE;
        }
        // Text is copied only when asked for and a buffer is given, bounded by cchTextMax.
        if ((io->mask & TCIF_TEXT) && io->pszText)
            CopyOut(item.text, io->pszText, io->cchTextMax);
        if (io->mask & TCIF_PARAM)
            io->lParam = item.param;
        if (io->mask & TCIF_IMAGE)
            io->iImage = item.image;
        if (io->mask & TCIF_STATE)
            io->dwState = item.state & io->dwStateMask;
        return TRUE;
    }
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_DELETEITEM:
        if (index < 0 || index >= count)
            return FALSE;
        d->items.erase(d->items.begin() + index);
        // Deleting the selected tab leaves none selected. Deleting an earlier one shifts the
        // selection down by one.
        if (index == d->selected)
            d->selected = -1;
        else if (index < d->selected)
            --d->selected;
        InvalidateRect(tab, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        d->items.clear();
        d->selected = d->focusItem = -1;
        InvalidateRect(tab, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
        return d->selected;
    case TCM_SETCURSEL: {
        // An out-of-range index returns -1 and keeps the selection. A valid one does not move the
        // focus item.
        if (index < 0 || index >= count)
            return -1;
        int old = d->selected;
        d->selected = index;
        InvalidateRect(tab, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return d->focusItem >= 0 ? d->focusItem : d->selected;
    case TCM_SETCURFOCUS:
        if (index >= 0 && index < count)
            d->focusItem = index;
        return 0;
    case TCM_GETITEMRECT: {
        auto rects = TabRects(tab, *d);
        if (index < 0 || index >= count || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = rects[static_cast<std::size_t>(index)];
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // The display area is inset four pixels on each side and sits below the tab row. For
        // example, with a row of 21, a window top of 0 gives a display top of 25.
        LONG height = RowHeight(tab);
        // FALSE: the display area of a window rectangle; TRUE: the window for a display area.
        if (wParam) {
            r->left -= 4;
            r->right += 4;
            r->top -= height + 4;
            r->bottom += 4;
        } else {
            r->left += 4;
            r->right -= 4;
            r->top += height + 4;
            r->bottom -= 4;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        auto rects = TabRects(tab, *d);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A click outside every tab does nothing. A click on a tab takes the focus unless
        // TCS_FOCUSNEVER is set.
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], at)) {
                if (!(StyleOf(tab) & TCS_FOCUSNEVER))
                    SetFocus(tab);
                TabUserSelect(tab, static_cast<int>(i));
                break;
            }
        return 0;
    }
    case WM_KEYDOWN:
        // The arrows move the selection by one without wrapping. They go through TabUserSelect, so
        // the parent can still refuse.
        if (wParam == VK_LEFT || wParam == VK_RIGHT) {
            int next = d->selected + (wParam == VK_RIGHT ? 1 : -1);
            if (next >= 0 && next < count)
                TabUserSelect(tab, next);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(tab, &ps))
            Paint(tab, hdc, *d);
        EndPaint(tab, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(tab, message, wParam, lParam);
    }
}

} // namespace platform::windows
