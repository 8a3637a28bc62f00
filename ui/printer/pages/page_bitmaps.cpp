/*
 * Converts a picture from the platform bitmap store into a 24-bit bottom-up DIB, can lighten or
 * darken its inner non-white pixels, and stretches it into a rectangle. ReadBitmapBits decodes 1-,
 * 4-, 8-, 24- and 32-bit pictures pixel by pixel through PixelOf. AdjustBitmapBits works on the
 * buffer ReadBitmapBits filled and needs the same width and height. Both Draw functions chain
 * these steps and draw nothing when the bitmap cannot be read.
 */
#include "pages/page_bitmaps.h"

#include <algorithm>

#include "platform/bitmap_file.h"
#include "platform/gdi.h"

namespace {

// kLighter is added to each channel at level 0 (capped at 255); kDarker is subtracted at level 2
// (floored at 0).
constexpr int kLighter = 120;
constexpr int kDarker = 40;
// Frame sizes in buffer rows and row bytes. A 7-byte left edge skips the first three pixels
// (offsets 0, 3, 6); a 6-byte right edge skips the last two.
constexpr int kFrameTopRows = 3;
constexpr int kFrameBottomRows = 2;
constexpr int kFrameLeftBytes = 7;
constexpr int kFrameRightBytes = 6;

// A 24-bit row padded to a multiple of 4 bytes. Width 5 needs 15 bytes and gets a stride of 16.
int Stride(int width) { return (width * 3 + 3) & ~3; }

// Rounded weighted luminance. Near-white also counts: red 254 with green and blue 255 still gives
// 255, while red 250 gives 254.
bool IsWhite(int blue, int green, int red) { return (30 * red + 59 * green + 11 * blue + 50) / 100 == 255; }

// One pixel of a decoded picture as blue, green, red.
void PixelOf(const platform::DecodedBitmap& b, int x, int y, std::uint8_t out[3]) {
    const std::uint8_t* row = b.rows.data() + static_cast<std::size_t>(y) * b.stride;
    // -1 stays for an unknown depth, and the pixel then comes out black.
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
        // The high nibble holds the even pixel, the low nibble the odd one.
        index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        break;
    case 1:
        index = (row[x / 8] >> (7 - x % 8)) & 1;
        break;
    default:
        break;
    }
    // An index outside the palette, including an unknown depth, gives black rather than reading
    // past the palette.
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
    // The buffer is zero-filled, so the row padding bytes are zero.
    bits.assign(static_cast<std::size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up: the picture's top row is the last one.
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            PixelOf(*b, x, y, row + x * 3);
        }
    }
    info = BITMAPINFO{};
    // A positive height tells GDI the rows are stored bottom-up.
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
            // Frame pixels at the left and right edges keep their colour.
            if (offset < kFrameLeftBytes || offset + 3 > width * 3 - kFrameRightBytes) {
                continue;
            }
            std::uint8_t* p = line + offset;
            if (IsWhite(p[0], p[1], p[2])) {
                continue;
            }
            // At level 0, 200 becomes 255 and 100 becomes 220. At level 2, 30 becomes 0 and 100
            // becomes 60.
            for (int c = 0; c < 3; ++c) {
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
