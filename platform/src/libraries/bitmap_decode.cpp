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

// `bitsOffset`: where the pixels start (from the file header), or none: right
// after the palette. `head` holds the header and palette; the file is
// `fileSize` bytes, and its rows must lie within them.
bool layout(std::span<const std::uint8_t> head, std::uint64_t fileSize, std::size_t headerAt,
            std::optional<std::size_t> bitsOffset, BmpLayout& out, DWORD& error) {
    error = ERROR_INVALID_DATA;
    ByteReader r(head);
    if (!r.seek(headerAt))
        return false;
    DWORD headerSize = r.u32le();
    if (!r.ok() || headerSize < 12 || headerSize > head.size() - headerAt)
        return false;
    bool core = headerSize == 12; // OS/2 1.x
    std::int64_t width, height;
    WORD planes, bpp;
    DWORD compression = kRgb, colorsUsed = 0;
    BmpLayout bmp;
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
        for (auto& m : bmp.masks)
            m = r.u32le();
        if (!r.ok() || !contiguous(bmp.masks[0]) || !contiguous(bmp.masks[1]) || !contiguous(bmp.masks[2]))
            return false;
        bmp.bitFields = true;
    } else if (compression != kRgb) {
        error = ERROR_NOT_SUPPORTED;
        return false;
    }
    std::size_t paletteCount = bpp <= 8 ? (colorsUsed ? colorsUsed : (1u << bpp)) : colorsUsed;
    if (bpp <= 8 && paletteCount > (1u << bpp))
        return false;
    std::size_t entrySize = core ? 3 : 4;
    if (paletteCount > (head.size() - std::min(head.size(), afterHeader)) / entrySize)
        return false;
    if (!r.seek(afterHeader))
        return false;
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
    std::uint64_t pixelsAt = bitsOffset ? *bitsOffset : r.pos();
    std::int64_t rowsCount = height < 0 ? -height : height;
    std::uint64_t stride = (std::uint64_t(width) * bpp + 31) / 32 * 4;
    if (!r.ok() || pixelsAt > fileSize || rowsCount > (1 << 30) ||
        stride * std::uint64_t(rowsCount) > fileSize - pixelsAt)
        return false;
    bmp.width = static_cast<LONG>(width);
    bmp.height = static_cast<LONG>(rowsCount);
    bmp.bitsPerPixel = bpp;
    bmp.stride = static_cast<DWORD>(stride);
    bmp.pixelsAt = pixelsAt;
    // Files store the bottom row first unless the height is negative.
    bmp.bottomUp = height > 0;
    // A short palette is filled up with black, so that every pixel index has a colour.
    if (bpp <= 8)
        bmp.palette.resize(std::size_t(1) << bpp);
    out = std::move(bmp);
    return true;
}

bool decode(std::span<const std::uint8_t> bytes, std::size_t headerAt, std::optional<std::size_t> bitsOffset,
            DecodedBitmap& out, DWORD& error) {
    BmpLayout l;
    if (!layout(bytes, bytes.size(), headerAt, bitsOffset, l, error))
        return false;
    DecodedBitmap bmp;
    bmp.width = l.width;
    bmp.height = l.height;
    bmp.bitsPerPixel = l.bitsPerPixel;
    bmp.stride = l.stride;
    bmp.palette = l.palette;
    bmp.rows.resize(std::size_t{l.stride} * static_cast<std::size_t>(l.height));
    for (LONG y = 0; y < l.height; ++y)
        DecodeBmpRow(l, bytes.data() + l.pixelsAt + static_cast<std::size_t>(l.StoredRow(y)) * l.stride,
                     bmp.rows.data() + std::size_t(y) * l.stride);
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

bool DecodeBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize, BmpLayout& layoutOut, DWORD& error) {
    error = ERROR_INVALID_DATA;
    if (head.size() < 14 || head[0] != 'B' || head[1] != 'M')
        return false;
    return layout(head, fileSize, 14, GetU32LE(head, 10), layoutOut, error);
}

void DecodeBmpRow(const BmpLayout& l, const std::uint8_t* stored, std::uint8_t* row) {
    if (!l.bitFields) {
        std::copy(stored, stored + l.stride, row);
        return;
    }
    for (LONG x = 0; x < l.width; ++x) {
        DWORD p = GetU32LE({stored, static_cast<std::size_t>(l.stride)}, static_cast<std::size_t>(x) * 4);
        row[x * 4] = channel(p, l.masks[2]);
        row[x * 4 + 1] = channel(p, l.masks[1]);
        row[x * 4 + 2] = channel(p, l.masks[0]);
        row[x * 4 + 3] = 0;
    }
}

} // namespace platform
