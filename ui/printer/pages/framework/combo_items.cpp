/*
 * Measures and paints owner-drawn combo box rows whose height follows the screen's vertical
 * resolution. MeasureComboItem and DrawComboItem both get the height from ComboRowHeight, and
 * DrawComboItem also sets it on the item each time it paints. Each row is painted as a background
 * band, then its text, then an optional picture looked up by handle and stretched by the row's
 * growth over 16 pixels.
 */
#include "pages/framework/combo_items.h"

#include <algorithm>
#include <string>

#include "pages/framework/page_bitmaps.h"
#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/gdi.h"

namespace {

constexpr int kMinimumRow = 16;
constexpr int kPicturePull = 16; // pictures start left of the item, as their templates expect

} // namespace

int ComboRowHeight() {
    HDC screen = GetDC(nullptr);
    int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    // 12 points at the resolution: 96 dpi gives 16 pixels and 144 dpi gives 24. A screen DC that
    // cannot be had falls back to 96.
    return std::max(kMinimumRow, dpi * 12 / 72);
}

void MeasureComboItem(HWND, MEASUREITEMSTRUCT* measure) {
    if (measure != nullptr) {
        measure->itemHeight = static_cast<UINT>(ComboRowHeight());
    }
}

void DrawComboItem(HWND, const DRAWITEMSTRUCT* draw, HBITMAP bitmap, LPCWSTR text) {
    if (draw == nullptr || draw->hDC == nullptr) {
        return;
    }
    const int h = ComboRowHeight();
    // A 24-pixel row gives a scale of 1.5; a row of 16 pixels keeps pictures at their own size.
    const double scale = h > kMinimumRow ? static_cast<double>(h) / kMinimumRow : 1.0;
    SendMessageW(draw->hwndItem, CB_SETITEMHEIGHT, draw->itemID, h);

    int background = COLOR_WINDOW;
    int foreground = COLOR_WINDOWTEXT;
    if (draw->itemState & ODS_SELECTED) {
        background = COLOR_HIGHLIGHT;
        foreground = COLOR_HIGHLIGHTTEXT;
    } else if (draw->itemState & ODS_DISABLED) {
        background = COLOR_BTNFACE;
        foreground = COLOR_GRAYTEXT;
    }

    std::u16string label = text != nullptr ? text : u"";
    // An itemID of -1, as for an empty list, means there is no item, so no stored text is fetched.
    if (label.empty() && static_cast<int>(draw->itemID) >= 0) {
        LRESULT length = SendMessageW(draw->hwndItem, CB_GETLBTEXTLEN, draw->itemID, 0);
        if (length > 0) {
            label.assign(static_cast<std::size_t>(length) + 1, u'\0');
            SendMessageW(draw->hwndItem, CB_GETLBTEXT, draw->itemID, reinterpret_cast<LPARAM>(label.data()));
            label.resize(static_cast<std::size_t>(length));
        }
    }

    int top = draw->rcItem.top;
    HGDIOBJ oldBrush = SelectObject(draw->hDC, GetSysColorBrush(background));
    PatBlt(draw->hDC, -kPicturePull, top, draw->rcItem.right + 2 * kPicturePull, h, PATCOPY);
    SelectObject(draw->hDC, oldBrush);
    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, GetSysColor(foreground));
    // The text starts h - 12 pixels in and h / 6 pixels down, which is 4 and 2 for a 16-pixel row.
    TextOutW(draw->hDC, h - 12, top + h / 6, label.c_str(), static_cast<int>(label.size()));

    std::shared_ptr<platform::DecodedBitmap> picture = platform::LookupBitmap(bitmap);
    if (picture) {
        if (h > kMinimumRow) {
            // Taller rows lower the picture by a tenth of the row, 2 pixels for a 24-pixel row.
            top += h / 10;
        }
        RECT place{-kPicturePull, top, static_cast<LONG>(picture->width * scale) - kPicturePull,
                   top + static_cast<LONG>(picture->height * scale)};
        DrawBitmapStretched(draw->hDC, bitmap, place);
    }
}
