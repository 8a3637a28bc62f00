/*
 * Decodes a picture, looked up by its handle, into a 24-bit bottom-up DIB buffer and paints it
 * with StretchDIBits. ReadBitmapBits makes the buffer; AdjustBitmapBits then lightens or darkens
 * the non-white inside of it, and ScalePageBits places it at a percentage on a white page with a
 * black border. The Draw functions chain these steps and quietly draw nothing when the picture
 * cannot be found.
 */
#include "pages/framework/page_bitmaps.h"

#include <algorithm>

#include "platform/bitmap_file.h"
#include "platform/gdi.h"

namespace {

constexpr int kLighter = 120;
constexpr int kDarker = 40;
constexpr int kFrameTopRows = 3;
constexpr int kFrameBottomRows = 2;
// Left and right margins are in bytes: 7 bytes skips three pixels, and 6 skips two.
constexpr int kFrameLeftBytes = 7;
constexpr int kFrameRightBytes = 6;

// DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16.
int Stride(int width) { return (width * 3 + 3) & ~3; }

// A weighted brightness that must round to 255, so (255, 255, 255) passes while (254, 254, 254)
// gives 254 and does not.
bool IsWhite(int blue, int green, int red) { return (30 * red + 59 * green + 11 * blue + 50) / 100 == 255; }

// One pixel of a decoded picture as blue, green, red.
void PixelOf(const platform::DecodedBitmap& b, int x, int y, std::uint8_t out[3]) {
    const std::uint8_t* row = b.rows.data() + static_cast<std::size_t>(y) * b.stride;
    int index = -1;
    switch (b.bitsPerPixel) {
    case 24:
    case 32: {
        const std::uint8_t* p = row + x * (b.bitsPerPixel / 8);
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        return;
    }
    case 8:
        index = row[x];
        break;
    case 4:
        // Even pixels use the high nibble and odd pixels the low one.
        index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        break;
    case 1:
        // The leftmost pixel is the highest bit of the byte.
        index = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    default:
        break;
    }
    // Any other depth, or an index outside the palette, gives black.
    if (index >= 0 && static_cast<std::size_t>(index) < b.palette.size()) {
        out[0] = b.palette[index].blue;
        out[1] = b.palette[index].green;
        out[2] = b.palette[index].red;
    } else {
        out[0] = out[1] = out[2] = 0;
    }
}

void Stretch(HDC dc, const RECT& rect, int width, int height, const std::vector<std::uint8_t>& bits,
             const BITMAPINFO& info) {
    // Rows and columns that the stretch drops are removed rather than blended, so colours stay
    // exact.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0, width, height,
                  bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

bool ReadBitmapBits(HBITMAP bitmap, int& width, int& height, std::vector<std::uint8_t>& bits, BITMAPINFO& info) {
    std::shared_ptr<platform::DecodedBitmap> b = platform::LookupBitmap(bitmap);
    if (!b || b->width <= 0 || b->height <= 0) {
        return false;
    }
    width = b->width;
    height = b->height;
    const int stride = Stride(width);
    bits.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up: the picture's top row is the last one.
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            PixelOf(*b, x, y, row + x * 3);
        }
    }
    info = BITMAPINFO{};
    // A positive height marks the buffer bottom-up, 24 bits a pixel, uncompressed.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    return true;
}

void AdjustBitmapBits(std::vector<std::uint8_t>& bits, int width, int height, int level) {
    if (level != 0 && level != 2) {
        return; // level 1, and any level not defined, leave the picture as drawn
    }
    const int stride = Stride(width);
    if (bits.size() < static_cast<std::size_t>(stride) * height) {
        return;
    }
    // Rows are bottom-up: the picture's first rows are the buffer's last.
    for (int row = kFrameBottomRows; row < height - kFrameTopRows; ++row) {
        std::uint8_t* line = bits.data() + static_cast<std::size_t>(row) * stride;
        for (int x = 0; x < width; ++x) {
            const int offset = x * 3;
            // With a width of 10, only pixels 3 to 7 of each row are changed.
            if (offset < kFrameLeftBytes || offset + 3 > width * 3 - kFrameRightBytes) {
                continue;
            }
            std::uint8_t* p = line + offset;
            if (IsWhite(p[0], p[1], p[2])) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                // Level 0 adds 120 and caps at 255; level 2 takes 40 and stops at 0. A grey of 100
                // becomes 220 or 60.
                p[c] = static_cast<std::uint8_t>(level == 0 ? std::min(255, p[c] + kLighter)
                                                            : std::max(0, p[c] - kDarker));
            }
        }
    }
}

void DrawBitmapStretched(HDC dc, HBITMAP bitmap, const RECT& rect) {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    BITMAPINFO info{};
    if (ReadBitmapBits(bitmap, width, height, bits, info)) {
        Stretch(dc, rect, width, height, bits, info);
    }
}

void DrawAdjustedBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, int level) {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    BITMAPINFO info{};
    if (!ReadBitmapBits(bitmap, width, height, bits, info)) {
        return; // a missing picture leaves the preview empty
    }
    AdjustBitmapBits(bits, width, height, level);
    Stretch(dc, rect, width, height, bits, info);
}

std::vector<std::uint8_t> ScalePageBits(const std::vector<std::uint8_t>& picture, int width, int height,
                                        int pageWidth, int pageHeight, int percent) {
    const int pageStride = Stride(pageWidth);
    // The page starts white, so anything not copied below stays white.
    std::vector<std::uint8_t> page(static_cast<std::size_t>(pageStride) * pageHeight, 0xFF);
    const int stride = Stride(width);
    // Bad sizes, or a buffer too short for the picture, return the white page without a border.
    if (pageWidth <= 0 || pageHeight <= 0 || width <= 0 || height <= 0 ||
        picture.size() < static_cast<std::size_t>(stride) * height) {
        return page;
    }
    // Rows of the top-down picture (the buffers are bottom-up).
    auto source = [&](int x, int y) { return picture.data() + static_cast<std::size_t>(height - 1 - y) * stride + x * 3; };
    auto target = [&](int x, int y) {
        return page.data() + static_cast<std::size_t>(pageHeight - 1 - y) * pageStride + x * 3;
    };
    // At 100 percent the picture is copied from the top-left corner, clipped to the page, and
    // returned without the frame removal or border applied below.
    if (percent == 100) {
        for (int y = 0; y < std::min(height, pageHeight); ++y) {
            for (int x = 0; x < std::min(width, pageWidth); ++x) {
                std::copy_n(source(x, y), 3, target(x, y));
            }
        }
        return page;
    }
    const int scaledWidth = width * percent / 100;
    const int scaledHeight = height * percent / 100;
    for (int y = 0; y < std::min(scaledHeight, pageHeight); ++y) {
        // Nearest-neighbour sampling: a 40-row picture at 50 percent has 20 rows, and page row 5
        // takes picture row 10.
        const int sy = y * height / std::max(scaledHeight, 1);
        for (int x = 0; x < std::min(scaledWidth, pageWidth); ++x) {
            const int sx = x * width / std::max(scaledWidth, 1);
            // The picture's own frame is left white.
            bool frame = sy < kFrameTopRows || sy >= height - kFrameBottomRows || sx == 0 || sx == width - 1;
            if (!frame) {
                std::copy_n(source(sx, sy), 3, target(x, y));
            }
        }
    }
    // A black line of one pixel is drawn along all four page edges, over whatever was copied
    // there.
    for (int x = 0; x < pageWidth; ++x) {
        std::fill_n(target(x, 0), 3, 0);
        std::fill_n(target(x, pageHeight - 1), 3, 0);
    }
    for (int y = 0; y < pageHeight; ++y) {
        std::fill_n(target(0, y), 3, 0);
        std::fill_n(target(pageWidth - 1, y), 3, 0);
    }
    return page;
}

void DrawScaledPage(HDC dc, HBITMAP bitmap, const RECT& rect, int percent) {
    const int pageWidth = rect.right - rect.left;
    const int pageHeight = rect.bottom - rect.top;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
    BITMAPINFO info{};
    if (pageWidth <= 0 || pageHeight <= 0 || !ReadBitmapBits(bitmap, width, height, bits, info)) {
        return;
    }
    std::vector<std::uint8_t> page = ScalePageBits(bits, width, height, pageWidth, pageHeight, percent);
    // The header takes the page's size so StretchDIBits reads the page buffer one to one.
    info.bmiHeader.biWidth = pageWidth;
    info.bmiHeader.biHeight = pageHeight;
    StretchDIBits(dc, rect.left, rect.top, pageWidth, pageHeight, 0, 0, pageWidth, pageHeight, page.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}
