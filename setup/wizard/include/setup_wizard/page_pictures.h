// What every installer page shares in its look: bitmaps from the current
// resource module with the size their header gives, the background stretched
// over the page, and controls drawn over it without a face of their own.
#pragma once

#include "platform/gdi.h"
#include "platform/window.h"

// The size a bitmap resource's header gives (both 0 when it has none).
SIZE BitmapResourceSize(HMODULE module, UINT id);
// Draws the whole bitmap stretched over `rect` (copy mode).
void StretchBitmap(HDC dc, HBITMAP bitmap, SIZE size, const RECT& rect);

// A bitmap of the current resource module, owned.
class PageBitmap {
public:
    PageBitmap() = default;
    ~PageBitmap();
    PageBitmap(const PageBitmap&) = delete;
    PageBitmap& operator=(const PageBitmap&) = delete;

    // Loads from LangResourceModule(); an id it lacks leaves the bitmap empty.
    void Load(UINT id);
    HBITMAP Handle() const { return bitmap_; }
    SIZE Size() const { return size_; }

private:
    HBITMAP bitmap_ = nullptr;
    SIZE size_{0, 0};
};

// WM_ERASEBKGND of a page: the background stretched over the client area;
// TRUE, the background counts as erased (also without a bitmap).
LRESULT EraseWithBackground(HWND page, HDC dc, const PageBitmap& background);
// WM_CTLCOLORSTATIC and WM_CTLCOLORBTN of a page: texts, check and radio
// boxes, links and buttons draw on the page's picture (transparent text, the
// null brush); 0 for an edit, which keeps its own face (default handling).
LRESULT TransparentControlColours(HWND control, HDC dc);
