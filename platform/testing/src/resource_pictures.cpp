#include "platform_testing/resource_pictures.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

#include "platform/bitmap_file.h"

namespace platform_testing {
namespace {

// 0xRRGGBB of pixel x of a row.
std::uint32_t PixelAt(const platform::DecodedBitmap& bitmap, const std::uint8_t* row, LONG x) {
    if (bitmap.bitsPerPixel <= 8) {
        const unsigned bits = bitmap.bitsPerPixel;
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= bitmap.palette.size())
            return 0;
        const platform::PaletteColor c = bitmap.palette[index];
        return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
    }
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bitmap.bitsPerPixel / 8);
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

} // namespace

std::ostream& operator<<(std::ostream& out, const PictureSummary& picture) {
    return out << picture.colours << " colours, the most used on " << picture.mostCommon << " of "
               << picture.pixels << " pixels";
}

PictureSummary SummarisePicture(LONG width, LONG height, const std::vector<std::uint32_t>& pixels) {
    PictureSummary picture;
    picture.found = true;
    picture.width = width;
    picture.height = height;
    picture.pixels = pixels.size();
    std::map<std::uint32_t, std::size_t> counts;
    std::uint64_t r = 0, g = 0, b = 0;
    for (std::uint32_t p : pixels) {
        picture.mostCommon = std::max(picture.mostCommon, ++counts[p]);
        r += p >> 16;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    picture.colours = counts.size();
    if (const std::uint64_t n = pixels.size())
        picture.mean = static_cast<std::uint32_t>(r / n << 16 | g / n << 8 | b / n);
    return picture;
}

PictureSummary ReadResourcePicture(HMODULE module, UINT id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    if (!found)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    platform::DecodedBitmap bitmap;
    DWORD error = 0;
    if (!bytes || !platform::DecodePackedDib(std::span(bytes, SizeofResource(module, found)), bitmap, error))
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    for (LONG y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.rows.data() + static_cast<std::size_t>(y) * bitmap.stride;
        for (LONG x = 0; x < bitmap.width; ++x)
            pixels.push_back(PixelAt(bitmap, row, x));
    }
    return SummarisePicture(bitmap.width, bitmap.height, pixels);
}

} // namespace platform_testing
