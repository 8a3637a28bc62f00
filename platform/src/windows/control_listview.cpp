// List views in report style: columns, items with sub-item texts, item
// data, selection and check boxes (state images 1 and 2), sorting by a
// callback. Every change of an item's state is asked (LVN_ITEMCHANGING,
// which may refuse) and told (LVN_ITEMCHANGED), whoever made it; clicks
// add NM_CLICK, NM_DBLCLK and LVN_ITEMACTIVATE (on a single click too with
// one-click activation), each naming the column and point clicked; header
// clicks LVN_COLUMNCLICK. The arrows, Page Up/Down, Home and End move the
// focus and the selection (told as any change is); rows scroll with them,
// with the wheel, WM_VSCROLL and LVM_ENSUREVISIBLE, and columns wider than
// the view with WM_HSCROLL and the left and right arrows. Scroll bars show
// when rows or columns do not fit; texts too wide for their cell end in "...".
#include <algorithm>

#include "platform/text.h"
#include "windows/control_listview_internal.h"

namespace platform::windows {
namespace {

using namespace listview;

bool Valid(const ListViewData& d, int item) { return item >= 0 && item < static_cast<int>(d.rows.size()); }

// Asks, changes and tells; false when the parent refused.
bool ChangeState(HWND view, ListViewData& d, int item, UINT state, UINT mask) {
    Row& row = d.rows[static_cast<std::size_t>(item)];
    UINT now = (row.state & ~mask) | (state & mask);
    if (now == row.state)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uNewState = now;
    nm.uOldState = row.state;
    nm.uChanged = LVIF_STATE;
    nm.lParam = row.param;
    if (NotifyParent(view, nm.hdr, LVN_ITEMCHANGING))
        return false;
    auto again = ControlOf<ListViewData>(view);
    if (!again || !Valid(*again, item))
        return false;
    again->rows[static_cast<std::size_t>(item)].state = now;
    InvalidateRect(view, nullptr, TRUE);
    NotifyParent(view, nm.hdr, LVN_ITEMCHANGED);
    return true;
}

void SetState(HWND view, ListViewData& d, int item, UINT state, UINT mask) {
    if (item == -1) {
        for (int i = 0; i < static_cast<int>(d.rows.size()); ++i)
            ChangeState(view, d, i, state, mask);
        return;
    }
    if (Valid(d, item))
        ChangeState(view, d, item, state, mask);
}

int Insert(HWND view, ListViewData& d, const LVITEMW& in) {
    if (in.iSubItem != 0)
        return -1;
    Row row;
    row.texts.assign(std::max<std::size_t>(1, d.columns.size()), u"");
    if (in.mask & LVIF_TEXT)
        row.texts[0] = WideFrom(in.pszText);
    if (in.mask & LVIF_PARAM)
        row.param = in.lParam;
    if (in.mask & LVIF_STATE)
        row.state = in.state & in.stateMask;
    if ((d.extended & LVS_EX_CHECKBOXES) && !(row.state & LVIS_STATEIMAGEMASK))
        row.state |= INDEXTOSTATEIMAGEMASK(1);
    int at = std::clamp(in.iItem, 0, static_cast<int>(d.rows.size()));
    // Sorted views place a new item by its text.
    DWORD style = StyleOf(view);
    if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        auto key = FoldCase(row.texts[0]);
        at = 0;
        while (at < static_cast<int>(d.rows.size())) {
            auto other = FoldCase(d.rows[static_cast<std::size_t>(at)].texts[0]);
            if ((style & LVS_SORTASCENDING) ? key < other : key > other)
                break;
            ++at;
        }
    }
    d.rows.insert(d.rows.begin() + at, row);
    NMLISTVIEW nm{};
    nm.iItem = at;
    nm.lParam = row.param;
    NotifyParent(view, nm.hdr, LVN_INSERTITEM);
    InvalidateRect(view, nullptr, TRUE);
    return at;
}

bool Delete(HWND view, ListViewData& d, int item) {
    if (!Valid(d, item))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.lParam = d.rows[static_cast<std::size_t>(item)].param;
    NotifyParent(view, nm.hdr, LVN_DELETEITEM);
    auto again = ControlOf<ListViewData>(view);
    if (!again || !Valid(*again, item))
        return false;
    again->rows.erase(again->rows.begin() + item);
    InvalidateRect(view, nullptr, TRUE);
    return true;
}

bool GetItem(const ListViewData& d, LVITEMW& io) {
    if (!Valid(d, io.iItem))
        return false;
    const Row& row = d.rows[static_cast<std::size_t>(io.iItem)];
    if ((io.mask & LVIF_TEXT) && io.pszText) {
        std::size_t column = static_cast<std::size_t>(std::max(0, io.iSubItem));
        CopyOut(column < row.texts.size() ? row.texts[column] : u"", io.pszText, io.cchTextMax);
    }
    if (io.mask & LVIF_PARAM)
        io.lParam = row.param;
    if (io.mask & LVIF_STATE)
        io.state = row.state & io.stateMask;
    return true;
}

bool SetItemText(HWND view, ListViewData& d, int item, int column, LPCWSTR text) {
    if (!Valid(d, item) || column < 0)
        return false;
    auto& texts = d.rows[static_cast<std::size_t>(item)].texts;
    if (static_cast<std::size_t>(column) >= texts.size())
        texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = WideFrom(text);
    InvalidateRect(view, nullptr, TRUE);
    return true;
}

int NextItem(const ListViewData& d, int start, UINT flags) {
    for (int i = start + 1; i < static_cast<int>(d.rows.size()); ++i) {
        UINT state = d.rows[static_cast<std::size_t>(i)].state;
        if ((!(flags & LVNI_SELECTED) || (state & LVIS_SELECTED)) && (!(flags & LVNI_FOCUSED) || (state & LVIS_FOCUSED)))
            return i;
    }
    return -1;
}

int FindItem(const ListViewData& d, int start, const LVFINDINFOW& find) {
    for (int i = start + 1; i < static_cast<int>(d.rows.size()); ++i) {
        const Row& row = d.rows[static_cast<std::size_t>(i)];
        if ((find.flags & LVFI_PARAM) && row.param == find.lParam)
            return i;
        if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) && find.psz) {
            auto text = FoldCase(row.texts[0]), key = FoldCase(find.psz);
            if ((find.flags & LVFI_PARTIAL) ? text.starts_with(key) : text == key)
                return i;
        }
    }
    return -1;
}


void ItemNotice(HWND view, UINT code, int item, int column, POINT at) {
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = column;
    nm.ptAction = at;
    NotifyParent(view, nm.hdr, code);
}

// The column under client x; the last one beyond the right edge.
int ColumnAt(const ListViewData& d, const Layout& l, LONG x) {
    LONG left = l.rows.left - d.left;
    for (std::size_t c = 0; c < d.columns.size(); ++c) {
        left += d.columns[c].width;
        if (x < left)
            return static_cast<int>(c);
    }
    return d.columns.empty() ? 0 : static_cast<int>(d.columns.size()) - 1;
}

// The user moves to `item`: it alone is selected (unless refused) and has the focus, in view.
void SelectAlone(HWND view, ListViewData& d, int item) {
    for (int i = 0; i < static_cast<int>(d.rows.size()); ++i)
        if (i != item)
            ChangeState(view, d, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (Valid(d, item))
        ChangeState(view, d, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (auto again = ControlOf<ListViewData>(view))
        EnsureVisible(view, *again, item);
}

int FocusedItem(const ListViewData& d) {
    for (int i = 0; i < static_cast<int>(d.rows.size()); ++i)
        if (d.rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

} // namespace

bool ListViewUserClick(HWND view, int item, bool doubleClick, int column, POINT at) {
    auto d = ControlOf<ListViewData>(view);
    if (!d || !IsWindowEnabled(view) || !Valid(*d, item))
        return false;
    if (GetFocus() != view)
        SetFocus(view);
    SelectAlone(view, *d, item);
    ItemNotice(view, NM_CLICK, item, column, at);
    if (doubleClick)
        ItemNotice(view, NM_DBLCLK, item, column, at);
    auto again = ControlOf<ListViewData>(view);
    if (doubleClick || (again && (again->extended & LVS_EX_ONECLICKACTIVATE)))
        ItemNotice(view, LVN_ITEMACTIVATE, item, column, at);
    return true;
}

bool ListViewUserCheck(HWND view, int item) {
    auto d = ControlOf<ListViewData>(view);
    if (!d || !IsWindowEnabled(view) || !Valid(*d, item) || !(d->extended & LVS_EX_CHECKBOXES))
        return false;
    UINT image = (d->rows[static_cast<std::size_t>(item)].state & LVIS_STATEIMAGEMASK) >> 12;
    return ChangeState(view, *d, item, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

bool ListViewUserColumnClick(HWND view, int column) {
    auto d = ControlOf<ListViewData>(view);
    if (!d || !IsWindowEnabled(view) || column < 0 || column >= static_cast<int>(d->columns.size()) ||
        (StyleOf(view) & LVS_NOSORTHEADER))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = -1;
    nm.iSubItem = column;
    NotifyParent(view, nm.hdr, LVN_COLUMNCLICK);
    return true;
}

LRESULT ListViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<ListViewData>(view);
    if (!d)
        return 0;
    int item = static_cast<int>(wParam);
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_INSERTCOLUMNW: {
        auto* in = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!in || item < 0)
            return -1;
        Column column;
        if (in->mask & LVCF_TEXT)
            column.text = WideFrom(in->pszText);
        if (in->mask & LVCF_WIDTH)
            column.width = in->cx;
        if (in->mask & LVCF_FMT)
            column.format = in->fmt;
        int at = std::min(item, static_cast<int>(d->columns.size()));
        d->columns.insert(d->columns.begin() + at, column);
        for (auto& row : d->rows)
            if (static_cast<std::size_t>(at) <= row.texts.size() && at > 0)
                row.texts.insert(row.texts.begin() + at, u"");
        InvalidateRect(view, nullptr, TRUE);
        return at;
    }
    case LVM_GETCOLUMNW: {
        auto* io = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (!io || item < 0 || item >= static_cast<int>(d->columns.size()))
            return FALSE;
        auto& column = d->columns[static_cast<std::size_t>(item)];
        if ((io->mask & LVCF_TEXT) && io->pszText)
            CopyOut(column.text, io->pszText, io->cchTextMax);
        if (io->mask & LVCF_WIDTH)
            io->cx = column.width;
        if (io->mask & LVCF_FMT)
            io->fmt = column.format;
        return TRUE;
    }
    case LVM_DELETECOLUMN:
        if (item < 0 || item >= static_cast<int>(d->columns.size()))
            return FALSE;
        d->columns.erase(d->columns.begin() + item);
        for (auto& row : d->rows)
            if (static_cast<std::size_t>(item) < row.texts.size())
                row.texts.erase(row.texts.begin() + item);
        ScrollTo(view, *d, d->top, d->left);
        InvalidateRect(view, nullptr, TRUE);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return item >= 0 && item < static_cast<int>(d->columns.size()) ? d->columns[static_cast<std::size_t>(item)].width
                                                                        : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (item < 0 || item >= static_cast<int>(d->columns.size()))
            return FALSE;
        const auto width = static_cast<SHORT>(LOWORD(lParam));
        d->columns[static_cast<std::size_t>(item)].width = width == LVSCW_AUTOSIZE ? WidestCellWidth(view, *d, item) : width;
        ScrollTo(view, *d, d->top, d->left);
        InvalidateRect(view, nullptr, TRUE);
        return TRUE;
    }
    case LVM_INSERTITEMW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in ? Insert(view, *d, *in) : -1;
    }
    case LVM_SETITEMW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in || !Valid(*d, in->iItem))
            return FALSE;
        if (in->mask & LVIF_TEXT)
            SetItemText(view, *d, in->iItem, in->iSubItem, in->pszText);
        if (in->mask & LVIF_PARAM)
            d->rows[static_cast<std::size_t>(in->iItem)].param = in->lParam;
        if (in->mask & LVIF_STATE)
            SetState(view, *d, in->iItem, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* io = reinterpret_cast<LVITEMW*>(lParam);
        return io && GetItem(*d, *io) ? TRUE : FALSE;
    }
    case LVM_SETITEMTEXTW: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        return in && SetItemText(view, *d, item, in->iSubItem, in->pszText) ? TRUE : FALSE;
    }
    case LVM_GETITEMTEXTW: {
        auto* io = reinterpret_cast<LVITEMW*>(lParam);
        if (!io || !Valid(*d, item) || !io->pszText)
            return 0;
        auto& texts = d->rows[static_cast<std::size_t>(item)].texts;
        std::size_t column = static_cast<std::size_t>(std::max(0, io->iSubItem));
        return CopyOut(column < texts.size() ? texts[column] : u"", io->pszText, io->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        auto* in = reinterpret_cast<const LVITEMW*>(lParam);
        if (!in || (item != -1 && !Valid(*d, item)))
            return FALSE;
        SetState(view, *d, item, in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(*d, item) ? static_cast<LRESULT>(d->rows[static_cast<std::size_t>(item)].state &
                                                      static_cast<UINT>(lParam))
                               : 0;
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(d->rows.size());
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(d->rows.begin(), d->rows.end(), [](auto& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETNEXTITEM:
        return NextItem(*d, item, static_cast<UINT>(LOWORD(lParam)));
    case LVM_FINDITEMW: {
        auto* find = reinterpret_cast<const LVFINDINFOW*>(lParam);
        return find ? FindItem(*d, item, *find) : -1;
    }
    case LVM_DELETEITEM:
        if (!Delete(view, *d, item))
            return FALSE;
        ScrollTo(view, *d, d->top, d->left);
        return TRUE;
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{};
        nm.iItem = -1;
        // A parent that answers TRUE wants no LVN_DELETEITEM for each item.
        bool quiet = NotifyParent(view, nm.hdr, LVN_DELETEALLITEMS) != 0;
        while (!d->rows.empty()) {
            if (quiet)
                d->rows.pop_back();
            else if (!Delete(view, *d, static_cast<int>(d->rows.size()) - 1))
                break;
        }
        d->top = 0;
        InvalidateRect(view, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        std::stable_sort(d->rows.begin(), d->rows.end(), [&](const Row& a, const Row& b) {
            return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
        });
        InvalidateRect(view, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = d->extended;
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        d->extended = (d->extended & ~mask) | (static_cast<DWORD>(lParam) & mask);
        if ((d->extended & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (auto& row : d->rows)
                if (!(row.state & LVIS_STATEIMAGEMASK))
                    row.state |= INDEXTOSTATEIMAGEMASK(1);
        InvalidateRect(view, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d->extended;
    case LVM_ENSUREVISIBLE:
        if (!Valid(*d, item))
            return FALSE;
        EnsureVisible(view, *d, item);
        return TRUE;
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(*d, item))
            return FALSE;
        Layout l = LayoutOf(view, *d);
        LONG top = l.rows.top + (item - d->top) * l.rowHeight, left = l.rows.left - d->left;
        LONG width = d->columns.empty() ? l.rows.right - l.rows.left : ColumnsWidth(*d);
        *rect = RECT{left, top, left + width, top + l.rowHeight};
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !Valid(*d, item) || rect->left != LVIR_LABEL || rect->top < 0 ||
            rect->top >= static_cast<LONG>(d->columns.size()))
            return FALSE;
        *rect = LabelOf(*d, LayoutOf(view, *d), item, static_cast<int>(rect->top));
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return d->top;
    case LVM_GETCOUNTPERPAGE:
        return LayoutOf(view, *d).window.page;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        Layout l = LayoutOf(view, *d);
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LONG y = at.y - l.rows.top;
        if (y < 0 || !PtInRect(&l.rows, at) ||
            !ListViewUserClick(view, d->top + static_cast<int>(y / l.rowHeight), message == WM_LBUTTONDBLCLK,
                               ColumnAt(*d, l, at.x), at))
            SetFocus(view);
        return 0;
    }
    case WM_KEYDOWN: {
        UINT key = static_cast<UINT>(wParam);
        if (key == VK_LEFT || key == VK_RIGHT) {
            ScrollTo(view, *d, d->top, d->left + (key == VK_LEFT ? -RowHeight(view) : RowHeight(view)));
            return 0;
        }
        if (auto next = LayoutOf(view, *d).window.RowAfterKey(key, FocusedItem(*d)))
            SelectAlone(view, *d, *next);
        return 0;
    }
    case WM_MOUSEWHEEL:
        ScrollTo(view, *d, LayoutOf(view, *d).window.TopAfterWheel(GET_WHEEL_DELTA_WPARAM(wParam)), d->left);
        return 0;
    case WM_VSCROLL:
        ScrollTo(view, *d, LayoutOf(view, *d).window.TopAfterScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))),
                 d->left);
        return 0;
    case WM_HSCROLL: {
        Layout l = LayoutOf(view, *d);
        LONG page = l.rows.right - l.rows.left, line = l.rowHeight;
        LONG left = d->left;
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: left -= line; break;
        case SB_LINERIGHT: left += line; break;
        case SB_PAGELEFT: left -= page; break;
        case SB_PAGERIGHT: left += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: left = static_cast<SHORT>(HIWORD(wParam)); break;
        case SB_LEFT: left = 0; break;
        case SB_RIGHT: left = MaxLeft(l, *d); break;
        default: break;
        }
        ScrollTo(view, *d, d->top, left);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(view, nullptr, TRUE); // the focus rectangle
        NMHDR hdr{};
        NotifyParent(view, hdr, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(view, &ps))
            Paint(view, hdc, *d);
        EndPaint(view, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(view, message, wParam, lParam);
    }
}

} // namespace platform::windows
