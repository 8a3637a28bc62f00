#include <bit>
#include <optional>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"

namespace platform {
namespace {

constexpr DWORD kRgb = 0;
constexpr DWORD kBitFields = 3;

// One colour channel of a bit-field pixel, scaled to 8 bits.
BYTE channel(DWORD pixel, DWORD mask) {
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    DWORD v = (pixel & mask) >> shift;
    return static_cast<BYTE>(bits >= 8 ? v >> (bits - 8) : v * 255 / ((1u << bits) - 1));
}

bool contiguous(DWORD mask) { return mask == 0 || std::popcount((mask >> std::countr_zero(mask)) + 1) == 1; }

// `bitsOffset`: where the pixels start (from the file header), or none: right after the palette.
bool decode(std::span<const std::uint8_t> bytes, std::size_t headerAt, std::optional<std::size_t> bitsOffset,
            DecodedBitmap& out, DWORD& error) {
    error = ERROR_INVALID_DATA;
    ByteReader r(bytes);
    if (!r.seek(headerAt))
        return false;
    DWORD headerSize = r.u32le();
    if (!r.ok() || headerSize < 12 || headerSize > bytes.size() - headerAt)
        return false;
    bool core = headerSize == 12; // OS/2 1.x
    std::int64_t width, height;
    WORD planes, bpp;
    DWORD compression = kRgb, colorsUsed = 0;
    DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (core) {
        width = r.u16le();
        height = r.u16le();
        planes = r.u16le();
        bpp = r.u16le();
    } else {
        if (headerSize < 16)
            return false;
        width = r.i32le();
        height = r.i32le();
        planes = r.u16le();
        bpp = r.u16le();
        if (headerSize >= 20)
            compression = r.u32le();
        if (headerSize >= 36 && r.seek(headerAt + 32))
            colorsUsed = r.u32le();
    }
    if (!r.ok() || planes != 1 || width <= 0 || height == 0)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        error = ERROR_NOT_SUPPORTED;
        return false;
    }
    std::size_t afterHeader = headerAt + headerSize;
    if (compression == kBitFields && bpp == 32) {
        // The masks follow a 40-byte header and lie inside the larger ones.
        std::size_t maskAt = headerSize == 40 ? afterHeader : headerAt + 40;
        if (headerSize == 40)
            afterHeader += 12;
        if (!r.seek(maskAt))
            return false;
        for (auto& m : masks)
            m = r.u32le();
        if (!r.ok() || !contiguous(masks[0]) || !contiguous(masks[1]) || !contiguous(masks[2]))
            return false;
    } else if (compression != kRgb) {
        error = ERROR_NOT_SUPPORTED;
        return false;
    }
    std::size_t paletteCount = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) : colorsUsed;
    if (bpp <= 8 && paletteCount > (1u << bpp))
        return false;
    std::size_t entrySize = core ? 3 : 4;
    if (paletteCount > (bytes.size() - std::min(bytes.size(), afterHeader)) / entrySize)
        return false;
    if (!r.seek(afterHeader))
        return false;
    DecodedBitmap bmp;
    for (std::size_t i = 0; i < paletteCount; ++i) {
        PaletteColor c;
        c.blue = r.u8();
        c.green = r.u8();
        c.red = r.u8();
        if (!core)
            r.u8();
        if (bpp <= 8)
            bmp.palette.push_back(c);
    }
    std::size_t pixelsAt = bitsOffset ? *bitsOffset : r.pos();
    std::int64_t rowsCount = height < 0 ? -height : height;
    std::uint64_t stride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    if (!r.ok() || pixelsAt > bytes.size() || rowsCount > (1 << 30) ||
        stride * std::uint64_t(rowsCount) > bytes.size() - pixelsAt)
        return false;
    bmp.width = static_cast<LONG>(width);
    bmp.height = static_cast<LONG>(rowsCount);
    bmp.bitsPerPixel = bpp;
    bmp.stride = static_cast<DWORD>(stride);
    bmp.rows.resize(static_cast<std::size_t>(stride * rowsCount));
    for (std::int64_t y = 0; y < rowsCount; ++y) {
        // Files store the bottom row first unless the height is negative.
        std::int64_t target = height < 0 ? y : rowsCount - 1 - y;
        const std::uint8_t* src = bytes.data() + pixelsAt + y * stride;
        std::uint8_t* dst = bmp.rows.data() + target * stride;
        if (compression == kBitFields) {
            for (std::int64_t x = 0; x < width; ++x) {
                DWORD p = GetU32LE({src, static_cast<std::size_t>(stride)}, static_cast<std::size_t>(x * 4));
                dst[x * 4] = channel(p, masks[2]);
                dst[x * 4 + 1] = channel(p, masks[1]);
                dst[x * 4 + 2] = channel(p, masks[0]);
                dst[x * 4 + 3] = 0;
            }
        } else {
            std::copy(src, src + stride, dst);
        }
    }
    // A short palette is filled up with black, so that every pixel index has a colour.
    if (bpp <= 8)
        bmp.palette.resize(std::size_t(1) << bpp);
    out = std::move(bmp);
    return true;
}

} // namespace

bool DecodeBmpFile(std::span<const std::uint8_t> bytes, DecodedBitmap& bitmap, DWORD& error) {
    error = ERROR_INVALID_DATA;
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // The size field of the file header is not trusted; the offset of the pixels is checked.
    return decode(bytes, 14, GetU32LE(bytes, 10), bitmap, error);
}

bool DecodePackedDib(std::span<const std::uint8_t> bytes, DecodedBitmap& bitmap, DWORD& error) {
    return decode(bytes, 0, std::nullopt, bitmap, error);
}

} // namespace platform
