// Pictures of printed and faxed pages for people to look at: a page of one
// or two bits per pixel shrunk, by averaging, to a size any image viewer
// opens at once (halftone dots become grey), and written as a PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zeruv_run {

// Rows of (width * bitsPerPixel + 7) / 8 bytes, first pixel in the high
// bits. One bit: 1 is black. Two bits: 0 is white, 3 the darkest.
struct PackedPage {
    std::uint32_t width = 0; // pixels
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 1;
    double xDpi = 0, yDpi = 0;
    std::span<const std::uint8_t> rows;
};

// 8-bit grey, 0 black and 255 white, rows of `width` bytes.
struct GreyPicture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> grey;
};

// The longest side of a picture.
inline constexpr std::uint32_t kPictureSide = 1200;

// The page shrunk to square pixels (the lower of its two resolutions) and to
// at most `longestSide` pixels, never enlarged. Empty when the page's rows
// do not hold its size or its pixel format is not one of the two.
GreyPicture ShrinkPage(const PackedPage& page, std::uint32_t longestSide = kPictureSide);

// The picture as an 8-bit PNG; false with a reason when it cannot be written.
bool WritePng(const GreyPicture& picture, const std::filesystem::path& file, std::string& error);

} // namespace zeruv_run
