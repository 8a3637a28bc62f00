#include <algorithm>

#include "platform/bitmap_file.h"
#include "platform/bytes.h"

namespace platform {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::int32_t kPixelsPerMetre = 3780; // 96 dpi

std::uint32_t Stride(int width, int bitsPerPixel) {
    return (static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel) / 8 + 3) & ~3u;
}

// File header, info header and palette; the rows follow, bottom row first.
void WriteHeaders(ByteWriter& w, int width, int height, int bitsPerPixel,
                  std::span<const std::uint32_t> palette) {
    const std::uint32_t imageBytes = Stride(width, bitsPerPixel) * static_cast<std::uint32_t>(height);
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
    w.ascii("BM");
    w.u32le(offset + imageBytes);
    w.u32le(0);
    w.u32le(offset);
    w.u32le(kInfoHeaderBytes);
    w.i32le(width);
    w.i32le(height); // positive: bottom row first
    w.u16le(1);      // planes
    w.u16le(static_cast<std::uint16_t>(bitsPerPixel));
    w.u32le(0); // uncompressed
    w.u32le(imageBytes);
    w.i32le(kPixelsPerMetre);
    w.i32le(kPixelsPerMetre);
    w.u32le(static_cast<std::uint32_t>(palette.size()));
    w.u32le(0);
    for (std::uint32_t rgb : palette) {
        w.u8(rgb & 0xFF);
        w.u8((rgb >> 8) & 0xFF);
        w.u8((rgb >> 16) & 0xFF);
        w.u8(0);
    }
}

std::size_t At(int width, int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
}

} // namespace

std::vector<std::uint8_t> EncodeBmp24(int width, int height, std::span<const std::uint32_t> pixels) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    WriteHeaders(w, width, height, 24, {});
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = At(width, x, y) < pixels.size() ? pixels[At(width, x, y)] : 0;
            w.u8(rgb & 0xFF);
            w.u8((rgb >> 8) & 0xFF);
            w.u8((rgb >> 16) & 0xFF);
        }
        w.zeros(Stride(width, 24) - static_cast<std::uint32_t>(width) * 3);
    }
    return out;
}

std::vector<std::uint8_t> EncodeBmp8(int width, int height, std::span<const std::uint32_t> palette,
                                     std::span<const std::uint8_t> indices) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    WriteHeaders(w, width, height, 8, palette.first(std::min<std::size_t>(palette.size(), 256)));
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            w.u8(At(width, x, y) < indices.size() ? indices[At(width, x, y)] : 0);
        w.zeros(Stride(width, 8) - static_cast<std::uint32_t>(width));
    }
    return out;
}

} // namespace platform
