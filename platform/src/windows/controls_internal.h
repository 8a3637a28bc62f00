// The procedures of the predefined classes and what the control files share.
#pragma once

#include "windows/window_internal.h"

namespace platform::windows {

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DatePickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The user picks a date (null: "no date", DTS_SHOWNONE only).
bool DatePickerUserPick(HWND picker, const SYSTEMTIME* date);

// What an active tooltip would show for `control` (a tool that is the
// control's window, or a tool inside it); nothing when it has no such tool.
std::optional<std::u16string> TooltipTextFor(HWND tooltip, HWND control);

// What the user does to a list inside a control (a combo box's drop-down
// list, a list box), which no message of the program can do: pick an item
// as a click on it would.
bool ComboUserPick(HWND combo, int index);
bool ListBoxUserPick(HWND listBox, int index, bool doubleClick);
// The user clicks an up-down's arrow once (toward its maximum when `up`).
bool UpDownUserSpin(HWND upDown, bool up);
// The user drags a trackbar's thumb to `position`.
bool TrackbarUserSlide(HWND trackbar, int position);
// The user clicks an item of a list view (twice when `doubleClick`), its
// check box, or a column's header.
// A click on the item's cell of `column` at `at` (client coordinates).
bool ListViewUserClick(HWND view, int item, bool doubleClick, int column = 0, POINT at = {0, 0});
bool ListViewUserCheck(HWND view, int item);
bool ListViewUserColumnClick(HWND view, int column);
// The point of link `index` of a link control where the user clicks it
// (client coordinates); false when the control has no such link.
bool LinkClickPoint(HWND link, int index, POINT& at);
// The user clicks a tab; false when the parent refused the change.
bool TabUserSelect(HWND tab, int index);

// Items of combo and list boxes: text and data, kept sorted when asked.
struct ListItem {
    std::u16string text;
    ULONG_PTR data = 0;
    bool selected = false; // multiple-selection list boxes
};

class ItemList {
public:
    std::vector<ListItem> items;
    // The index the item went to, or -1 for a bad index.
    int Insert(int index, ListItem item);
    int AddSorted(ListItem item);
    bool Remove(int index);
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }
    int Count() const { return static_cast<int>(items.size()); }
    // Searches from after `start` (-1: from the top), wrapping around; -1 when not found.
    int Find(int start, std::u16string_view text, bool exact) const;
};

// The rows of a list that scrolls by whole rows: `count` rows, `top` the
// first one shown, `page` how many fit whole.
struct RowWindow {
    int count = 0;
    int top = 0;
    int page = 1;
    int ClampTop(int wanted) const;
    // The top that brings `row` into view, moving as little as it can.
    int TopShowing(int row) const;
    // Where a navigation key (arrows, Page Up/Down, Home, End) takes the
    // caret; nothing for other keys or an empty list.
    std::optional<int> RowAfterKey(UINT key, int caret) const;
    // The top after a WM_VSCROLL code (`thumb` for the thumb's codes).
    int TopAfterScroll(UINT code, int thumb) const;
    // The top after the wheel turned by `delta` (WHEEL_DELTA a notch, away from the user positive).
    int TopAfterWheel(int delta) const;
};
// A classic scroll bar in `bar`: arrow buttons, and a thumb when `total` exceeds `page`.
void DrawScrollBar(HDC hdc, RECT bar, bool vertical, int position, int page, int total);

// The height of a line of the control's font.
LONG ControlFontHeight(HWND control);
// How wide the text is on one line in the control's font.
LONG ControlTextWidth(HWND control, std::u16string_view text);
// Draws the text of a control in its rectangle with the control's font.
void DrawControlText(HWND window, HDC hdc, std::u16string_view text, RECT rect, UINT format);
// Sends WM_DRAWITEM for an owner-drawn control (or one item of it).
void SendDrawItem(HWND control, HDC hdc, UINT type, UINT item, UINT action, UINT state, RECT rect,
                  ULONG_PTR data);
// Sends WM_MEASUREITEM; the height the parent gave (or `height`).
UINT SendMeasureItem(HWND control, UINT type, UINT item, UINT height, ULONG_PTR data);
// Draws a bitmap (LoadBitmapW, LoadImageW) with its top-left corner at (x, y).
bool DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
// A plain classic 3D frame: raised (buttons) or sunken (edits, lists).
void Draw3dFrame(HDC hdc, RECT rect, bool sunken);
// A classic check box in `box`: sunken, white inside (the face's colour when
// `white` is false), with a tick, black for BST_CHECKED and gray for
// BST_INDETERMINATE, drawn to the box's size.
void DrawCheckBox(HDC hdc, RECT box, UINT check, bool white);

} // namespace platform::windows
