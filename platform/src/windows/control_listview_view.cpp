// The list view's layout (header, rows, scroll bars), its scrolling and
// its painting.
#include <algorithm>

#include "windows/control_listview_internal.h"

namespace platform::windows::listview {
namespace {

// Air between a cell's text and its edges.
constexpr LONG kCellMargin = 3;

// The check box that leads the first cell of a row takes a square of the row's height.
LONG CheckBoxRoom(const ListViewData& d, std::size_t column, LONG rowHeight) {
    // Only column 0 of a list with LVS_EX_CHECKBOXES gets room. Any other column, or a list
    // without check boxes, gets 0, so callers can add the result unconditionally.
    return column == 0 && (d.extended & LVS_EX_CHECKBOXES) ? rowHeight : 0;
}

// Draws a cell's text, clipped to the part of the view the cell shows.
void DrawCellText(HWND view, HDC hdc, const std::u16string& text, RECT cell, const RECT& area, UINT align) {
    RECT shown;
    // Only the left and right sides shrink, by the margin each. A cell spanning 10..60 becomes
    // 13..57, and nothing is drawn when that trimmed cell lies wholly outside `area`.
    InflateRect(&cell, -kCellMargin, 0);
    if (!IntersectRect(&shown, &cell, &area))
        return;
    // Cut on the cell's own width, so that a cell half scrolled off keeps its text in place.
    if (shown.left != cell.left || shown.right != cell.right)
        align = (align & ~(DT_CENTER | DT_RIGHT)) | (shown.left != cell.left ? DT_RIGHT : DT_LEFT);
    // The text is one line, centred vertically, with `&` drawn as is. A text too long for the
    // visible part ends in an ellipsis.
    DrawControlText(view, hdc, text, shown, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | align);
}

// Any format other than exactly LVCFMT_RIGHT or LVCFMT_CENTER, including combined flags, falls
// back to left alignment.
UINT AlignOf(int format) { return format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT; }

} // namespace

// The same height serves the rows, the header strip and the check box square.
LONG RowHeight(HWND view) { return ControlFontHeight(view) + 4; }

// This is the full scrollable width of the report. It is 0 when there are no columns.
LONG ColumnsWidth(const ListViewData& d) {
    LONG width = 0;
    for (auto& column : d.columns)
        width += column.width;
    return width;
}

// The inner area is the client less two pixels on every side. The header takes one row's height
// unless LVS_NOCOLUMNHEADER is set. Bars are decided only without LVS_NOSCROLL, and the rows area
// is what remains after bars and header are taken away.
Layout LayoutOf(HWND view, const ListViewData& d) {
    Layout l;
    l.rowHeight = RowHeight(view);
    RECT inner = ClientRectOf(view);
    InflateRect(&inner, -2, -2);
    LONG header = (StyleOf(view) & LVS_NOCOLUMNHEADER) ? 0 : l.rowHeight;
    LONG bar = GetSystemMetrics(SM_CXVSCROLL);
    LONG count = static_cast<LONG>(d.rows.size()), columns = ColumnsWidth(d);
    if (!(StyleOf(view) & LVS_NOSCROLL)) {
        LONG height = inner.bottom - inner.top - header, width = inner.right - inner.left;
        // For example, 10 rows of 20 pixels need 200 pixels, so in a row area of 180 the vertical
        // bar is needed.
        l.vertical = count * l.rowHeight > height;
        // A vertical bar narrows the room, so the columns must fit in the width less the bar.
        l.horizontal = columns > width - (l.vertical ? bar : 0);
        // A horizontal bar takes room from the rows, which may then need a vertical one.
        if (l.horizontal && !l.vertical)
            l.vertical = count * l.rowHeight > height - bar;
    }
    l.rows = inner;
    if (l.vertical) {
        // When both bars show, each stops short of the corner square, which is filled separately
        // in Paint.
        l.vbar = {inner.right - bar, inner.top, inner.right, inner.bottom - (l.horizontal ? bar : 0)};
        l.rows.right -= bar;
    }
    if (l.horizontal) {
        l.hbar = {inner.left, inner.bottom - bar, inner.right - (l.vertical ? bar : 0), inner.bottom};
        l.rows.bottom -= bar;
    }
    // The header is cut from the rows area after the bars are removed, so it is exactly as wide as
    // the rows below it.
    l.header = {l.rows.left, l.rows.top, l.rows.right, l.rows.top + header};
    l.rows.top += header;
    // In a window too small for bars and header, these keep the rows rectangle empty rather than
    // inverted.
    l.rows.right = std::max(l.rows.left, l.rows.right);
    l.rows.bottom = std::max(l.rows.top, l.rows.bottom);
    // A page counts only whole rows. For example, 185 pixels of rows at 20 each gives 9, and a
    // page is never less than 1.
    int page = static_cast<int>((l.rows.bottom - l.rows.top) / std::max<LONG>(1, l.rowHeight));
    l.window = RowWindow{static_cast<int>(count), d.top, std::max(1, page)};
    return l;
}

// This is how far the view may scroll right so the last column's edge meets the rows' right edge.
// For example, columns of 500 in rows 300 wide give 200, and the result is 0 when the columns fit.
LONG MaxLeft(const Layout& l, const ListViewData& d) {
    return std::max<LONG>(0, ColumnsWidth(d) - (l.rows.right - l.rows.left));
}

// Both offsets are clamped to the current layout. The whole view is repainted only when one
// actually changes, so repeated calls with the same values do not redraw.
void ScrollTo(HWND view, ListViewData& d, int top, LONG left) {
    Layout l = LayoutOf(view, d);
    top = l.window.ClampTop(top);
    left = std::clamp<LONG>(left, 0, MaxLeft(l, d));
    if (top != d.top || left != d.left) {
        d.top = top;
        d.left = left;
        InvalidateRect(view, nullptr, TRUE);
    }
}

// x starts at the rows' left less the horizontal scroll and adds the widths of the preceding
// columns. y comes from the item's distance from the top row. The result may lie outside the rows
// area for items out of view. `column` must index an existing column.
RECT LabelOf(const ListViewData& d, const Layout& l, int item, int column) {
    LONG left = l.rows.left - d.left;
    for (int c = 0; c < column; ++c)
        left += d.columns[static_cast<std::size_t>(c)].width;
    const LONG top = l.rows.top + (item - d.top) * l.rowHeight;
    RECT label{left, top, left + d.columns[static_cast<std::size_t>(column)].width, top + l.rowHeight};
    label.left += CheckBoxRoom(d, static_cast<std::size_t>(column), l.rowHeight);
    return label;
}

// Rows with no text for this column are skipped. The result adds the margin on both sides and, for
// column 0 with check boxes, the box square.
int WidestCellWidth(HWND view, const ListViewData& d, int column) {
    LONG widest = 0;
    for (const Row& row : d.rows)
        if (static_cast<std::size_t>(column) < row.texts.size())
            widest = std::max(widest, ControlTextWidth(view, row.texts[static_cast<std::size_t>(column)]));
    return static_cast<int>(widest + 2 * kCellMargin + CheckBoxRoom(d, static_cast<std::size_t>(column), RowHeight(view)));
}

void EnsureVisible(HWND view, ListViewData& d, int item) {
    // The horizontal offset is kept. TopShowing leaves top unchanged for an item already in view
    // or out of range.
    ScrollTo(view, d, LayoutOf(view, d).window.TopShowing(item), d.left);
}

// Painting goes in this order: background, optional frame, header, rows, then scroll bars and
// their corner.
void Paint(HWND view, HDC hdc, const ListViewData& d) {
    RECT client = ClientRectOf(view);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
    if ((StyleOf(view) & WS_BORDER) || (ExStyleOf(view) & WS_EX_CLIENTEDGE))
        Draw3dFrame(hdc, client, true);
    Layout l = LayoutOf(view, d);
    LONG height = l.rowHeight;
    // Header cells start shifted by the horizontal scroll, so the header moves with the rows.
    LONG x = l.header.left - d.left;
    if (l.header.bottom > l.header.top) {
        for (auto& column : d.columns) {
            RECT head{x, l.header.top, x + column.width, l.header.bottom}, shown;
            // Header cells wholly outside the strip are not drawn, but x still advances past them
            // below.
            if (IntersectRect(&shown, &head, &l.header)) {
                FillRect(hdc, &shown, GetSysColorBrush(COLOR_BTNFACE));
                Draw3dFrame(hdc, head, false);
                SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
                RECT text = head;
                // The text is inset one more pixel so it stays clear of the header cell's frame.
                InflateRect(&text, -1, 0);
                DrawCellText(view, hdc, column.text, text, l.header, AlignOf(column.format));
            }
            x += column.width;
        }
        // What the header's columns leave to the right is header too.
        RECT rest{std::max(x, l.header.left), l.header.top, l.header.right, l.header.bottom};
        if (rest.left < rest.right) {
            FillRect(hdc, &rest, GetSysColorBrush(COLOR_BTNFACE));
            Draw3dFrame(hdc, rest, false);
        }
    }
    bool focused = GetFocus() == view;
    LONG y = l.rows.top;
    // Rows are drawn from the top one while their top edge is still inside the rows area. The
    // last, partly visible row is clipped cell by cell.
    for (int i = d.top; i < static_cast<int>(d.rows.size()) && y < l.rows.bottom; ++i, y += height) {
        const Row& row = d.rows[static_cast<std::size_t>(i)];
        x = l.rows.left - d.left;
        bool selected = (row.state & LVIS_SELECTED) != 0;
        RECT focusRect{};
        // With no columns, one cell as wide as the rows area is drawn, so each row's first text
        // still shows.
        for (std::size_t c = 0; c < std::max<std::size_t>(1, d.columns.size()); ++c) {
            int width = c < d.columns.size() ? d.columns[c].width : l.rows.right - l.rows.left;
            RECT cell{x, y, x + width, y + height};
            x += width;
            if (CheckBoxRoom(d, c, height) > 0) {
                RECT box{cell.left + 2, cell.top + 2, cell.left + height - 2, cell.bottom - 2}, seen;
                // The check box is drawn only when wholly inside the rows area. A partly hidden
                // box is skipped, while its room is still taken from the cell.
                if (IntersectRect(&seen, &box, &l.rows) && EqualRect(&seen, &box)) {
                    // State image 2 is the ticked box.
                    DrawCheckBox(hdc, box, ((row.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? BST_CHECKED : BST_UNCHECKED,
                                 IsWindowEnabled(view) != FALSE);
                }
                cell.left += CheckBoxRoom(d, c, height);
            }
            // The focus rectangle covers the first cell, or every cell with LVS_EX_FULLROWSELECT.
            // It is gathered even for cells out of view and clipped before drawing.
            if (c == 0 || (d.extended & LVS_EX_FULLROWSELECT))
                UnionRect(&focusRect, &focusRect, &cell);
            RECT shown;
            if (!IntersectRect(&shown, &cell, &l.rows))
                continue;
            // Selection highlights the first cell only, unless the whole row is selectable.
            if (selected && (c == 0 || (d.extended & LVS_EX_FULLROWSELECT))) {
                FillRect(hdc, &shown, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            }
            int format = c < d.columns.size() ? d.columns[c].format : LVCFMT_LEFT;
            // A row with fewer texts than columns draws empty cells for the missing ones.
            DrawCellText(view, hdc, c < row.texts.size() ? row.texts[c] : u"", cell, l.rows, AlignOf(format));
        }
        RECT focusShown;
        if (focused && (row.state & LVIS_FOCUSED) && IntersectRect(&focusShown, &focusRect, &l.rows))
            DrawFocusRect(hdc, &focusShown);
    }
    // The vertical bar counts in rows, with the page in rows. The horizontal bar counts in pixels,
    // with the visible width as its page.
    if (l.vertical)
        DrawScrollBar(hdc, l.vbar, true, d.top, l.window.page, l.window.count);
    if (l.horizontal)
        DrawScrollBar(hdc, l.hbar, false, d.left, l.rows.right - l.rows.left, ColumnsWidth(d));
    if (l.vertical && l.horizontal) {
        // This is the square where both bars would meet, filled so it does not keep stale pixels.
        RECT corner{l.vbar.left, l.hbar.top, l.vbar.right, l.hbar.bottom};
        FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
}

} // namespace platform::windows::listview
