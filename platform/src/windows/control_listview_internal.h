// What the list view's files share: its items and columns, where its
// header, rows and scroll bars lie, and its painting.
#pragma once

#include "windows/controls_internal.h"

namespace platform::windows::listview {

struct Column {
    std::u16string text;
    int width = 60;
    int format = LVCFMT_LEFT;
};

struct Row {
    std::vector<std::u16string> texts; // by column
    LPARAM param = 0;
    UINT state = 0;
};

struct ListViewData : ControlData {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD extended = 0;
    int top = 0;  // first row shown
    LONG left = 0; // pixels of the columns scrolled off to the left
};

// The height of a row (and of the header): the font's and some air.
LONG RowHeight(HWND view);
LONG ColumnsWidth(const ListViewData& d);

// Inside the border: the header, the rows' area and the scroll bars shown.
struct Layout {
    LONG rowHeight = 0;
    RECT header{};
    RECT rows{};
    bool vertical = false, horizontal = false;
    RECT vbar{}, hbar{};
    RowWindow window;
};
Layout LayoutOf(HWND view, const ListViewData& d);
// How far the columns can scroll to the left.
LONG MaxLeft(const Layout& l, const ListViewData& d);
// Scrolls to the top row and left pixel given, kept within what there is.
void ScrollTo(HWND view, ListViewData& d, int top, LONG left);
// Scrolls as little as brings `item` into view.
void EnsureVisible(HWND view, ListViewData& d, int item);
void Paint(HWND view, HDC hdc, const ListViewData& d);
// Where the text of row `item`'s cell in `column` goes: the cell less the
// check box the first column shows (LVIR_LABEL).
RECT LabelOf(const ListViewData& d, const Layout& l, int item, int column);
// The width that shows every row's text of `column` whole (LVSCW_AUTOSIZE).
int WidestCellWidth(HWND view, const ListViewData& d, int column);

} // namespace platform::windows::listview
