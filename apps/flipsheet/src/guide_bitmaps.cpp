#include "flipsheet/guide_bitmaps.h"

#include <cstring>

#include "platform/bitmap_file.h"
#include "platform/libraries.h"

namespace {

// The header and palette of a decoded picture, rows top first.
struct DibHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

DibHeader HeaderOf(const platform::DecodedBitmap& b) {
    DibHeader info{};
    info.header = {sizeof(BITMAPINFOHEADER), b.width, -b.height, 1, b.bitsPerPixel, BI_RGB, 0, 0, 0,
                   static_cast<DWORD>(b.palette.size()), 0};
    for (std::size_t i = 0; i < b.palette.size() && i < 256; ++i)
        info.colors[i] = {b.palette[i].blue, b.palette[i].green, b.palette[i].red, 0};
    return info;
}

} // namespace

HBITMAP LoadGuideBitmap(LPCWSTR name) { return LoadBitmapW(GetModuleHandleW(nullptr), name); }

void FreeGuideBitmap(HBITMAP bitmap) {
    if (bitmap)
        platform::RemoveBitmap(bitmap);
}

bool StretchGuideBitmap(HDC hdc, HBITMAP bitmap, const RECT& rect) {
    auto b = platform::LookupBitmap(bitmap);
    if (!b)
        return false;
    DibHeader info = HeaderOf(*b);
    return StretchDIBits(hdc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, b->width,
                         b->height, b->rows.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                         SRCCOPY) != 0;
}

HBRUSH GuidePatternBrush(LPCWSTR name) {
    HBITMAP picture = LoadGuideBitmap(name);
    auto b = platform::LookupBitmap(picture);
    if (!b)
        return nullptr;
    DibHeader info = HeaderOf(*b);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    HBRUSH brush = nullptr;
    if (section && bits) {
        std::memcpy(bits, b->rows.data(), b->rows.size());
        brush = CreatePatternBrush(section);
    }
    if (section)
        DeleteObject(section); // the brush keeps the picture
    FreeGuideBitmap(picture);
    return brush;
}
