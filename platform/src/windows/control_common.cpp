// What several controls share: item lists, text, owner drawing, bitmaps, frames.
#include <algorithm>

#include "platform/bitmap_file.h"
#include "platform/text.h"
#include "windows/controls_internal.h"

namespace platform::windows {

// -1 appends. Any other index outside 0..Count() returns -1 and leaves the list as it was: with
// three items, 3 appends and 4 fails.
int ItemList::Insert(int index, ListItem item) {
    if (index == -1)
        index = Count();
    if (index < 0 || index > Count())
        return -1;
    items.insert(items.begin() + index, std::move(item));
    return index;
}

// upper_bound places the new item after every entry whose folded text is equal, so adding "b" to
// "A","B","c" gives index 2.
int ItemList::AddSorted(ListItem item) {
    // Sorted lists compare without case; equal texts keep their order.
    auto key = FoldCase(item.text);
    auto it = std::upper_bound(items.begin(), items.end(), key,
                               [](const std::u16string& k, const ListItem& i) { return k < FoldCase(i.text); });
    return Insert(static_cast<int>(it - items.begin()), std::move(item));
}

bool ItemList::Remove(int index) {
    if (!Valid(index))
        return false;
    items.erase(items.begin() + index);
    return true;
}

// Searches circularly, beginning after start. With four items and start 2, it checks 3, 0, 1, 2. A
// prefix search for empty text matches the first item checked.
int ItemList::Find(int start, std::u16string_view text, bool exact) const {
    int n = Count();
    if (n == 0)
        return -1;
    auto key = FoldCase(text);
    // A start of -1, or any start outside the list, begins at item 0.
    int from = (start < -1 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        auto item = FoldCase(items[static_cast<std::size_t>(i)].text);
        if (exact ? item == key : item.starts_with(key))
            return i;
    }
    return -1;
}

LONG ControlFontHeight(HWND control) {
    // Measuring uses a throwaway memory DC that is compatible with the screen, so no window DC is
    // needed.
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, ControlFont(control));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    DeleteDC(hdc);
    return tm.tmHeight;
}

LONG ControlTextWidth(HWND control, std::u16string_view text) {
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, ControlFont(control));
    SIZE size{};
    GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
    DeleteDC(hdc);
    return size.cx;
}

void DrawControlText(HWND window, HDC hdc, std::u16string_view text, RECT rect, UINT format) {
    SelectObject(hdc, ControlFont(window));
    SetBkMode(hdc, TRANSPARENT);
    // A disabled window's text is grey. WS_EX_RTLREADING adds right-to-left reading order.
    if (!IsWindowEnabled(window))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    if (ExStyleOf(window) & WS_EX_RTLREADING)
        format |= DT_RTLREADING;
    std::u16string copy(text);
    // DrawTextW is given its own copy of the text.
    DrawTextW(hdc, copy.c_str(), static_cast<int>(copy.size()), &rect, format);
}

void SendDrawItem(HWND control, HDC hdc, UINT type, UINT item, UINT action, UINT state, RECT rect, ULONG_PTR data) {
    HWND parent = ParentOf(control);
    // Without a parent nothing is drawn, and the control's area keeps whatever was painted before.
    if (!parent)
        return;
    DRAWITEMSTRUCT dis{type, static_cast<UINT>(IdOf(control)), item, action, state, control, hdc, rect, data};
    SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(IdOf(control)), reinterpret_cast<LPARAM>(&dis));
}

UINT SendMeasureItem(HWND control, UINT type, UINT item, UINT height, ULONG_PTR data) {
    HWND parent = ParentOf(control);
    if (!parent)
        return height;
    RECT r = ClientRectOf(control);
    // The item width offered is the control's client width.
    MEASUREITEMSTRUCT mis{type, static_cast<UINT>(IdOf(control)), item, static_cast<UINT>(r.right), height, data};
    SendMessageW(parent, WM_MEASUREITEM, static_cast<WPARAM>(IdOf(control)), reinterpret_cast<LPARAM>(&mis));
    // A parent that leaves itemHeight at 0, or a missing parent, keeps the passed height.
    return mis.itemHeight ? mis.itemHeight : height;
}

SIZE BitmapSize(HBITMAP bitmap) {
    auto b = LookupBitmap(bitmap);
    // An unknown handle reports a size of 0x0.
    return b ? SIZE{b->width, b->height} : SIZE{0, 0};
}

bool DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y) {
    auto b = LookupBitmap(bitmap);
    if (!b)
        return false;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    // The negative height makes the DIB top-down, so rows are read from the top. Up to 256 palette
    // colours are copied, stored blue, green, red.
    info.header = {sizeof(BITMAPINFOHEADER), b->width, -b->height, 1, b->bitsPerPixel, BI_RGB, 0, 0, 0,
                   static_cast<DWORD>(b->palette.size()), 0};
    for (std::size_t i = 0; i < b->palette.size() && i < 256; ++i)
        info.colors[i] = {b->palette[i].blue, b->palette[i].green, b->palette[i].red, 0};
    // Draws one to one at (x, y); true only when StretchDIBits reports lines drawn.
    return StretchDIBits(hdc, x, y, b->width, b->height, 0, 0, b->width, b->height, b->rows.data(),
                         reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY) != 0;
}

void Draw3dFrame(HDC hdc, RECT rect, bool sunken) { DrawEdge(hdc, &rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT); }

void DrawCheckBox(HDC hdc, RECT box, UINT check, bool white) {
    FillRect(hdc, &box, GetSysColorBrush(white ? COLOR_WINDOW : COLOR_BTNFACE));
    Draw3dFrame(hdc, box, true);
    // Unchecked boxes are just the filled, sunken frame. white picks the window colour over the
    // button face.
    if (check != BST_CHECKED && check != BST_INDETERMINATE)
        return;
    // The tick of the 13-pixel box, scaled to this one.
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    // An indeterminate box gets a grey tick, and a checked box gets a black one (colour 0).
    HPEN pen = CreatePen(PS_SOLID, 2, check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : 0);
    HGDIOBJ old = SelectObject(hdc, pen);
    // In a 13-pixel box the points are (3,6), (5,9) and (10,3) from the top-left corner; a
    // 26-pixel box doubles them.
    POINT tick[3] = {{box.left + w * 3 / 13, box.top + h * 6 / 13},
                     {box.left + w * 5 / 13, box.top + h * 9 / 13},
                     {box.left + w * 10 / 13, box.top + h * 3 / 13}};
    Polyline(hdc, tick, 3);
    SelectObject(hdc, old);
    DeleteObject(pen);
}

} // namespace platform::windows
