// The image steps of the fax page conversion, on plain buffers. Gray images
// are 8 bits per pixel (0 black, 255 white), rows top to bottom without gaps;
// fax images are 1 bit per pixel (1 black, leftmost pixel in the most
// significant bit), rows of width / 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct SharpenKernel {
    int k[5][5];
};
// Standard (200 x 100): centre 9, -1 on the two diagonals at distance 1 and 2.
inline constexpr SharpenKernel kSharpenStandard = {{
    {-1, 0, 0, 0, -1},
    {0, -1, 0, -1, 0},
    {0, 0, 9, 0, 0},
    {0, -1, 0, -1, 0},
    {-1, 0, 0, 0, -1},
}};
// Superfine: centre 5, -1 on the diagonals at distance 1.
inline constexpr SharpenKernel kSharpenSuperfine = {{
    {0, 0, 0, 0, 0},
    {0, -1, 0, -1, 0},
    {0, 0, 5, 0, 0},
    {0, -1, 0, -1, 0},
    {0, 0, 0, 0, 0},
}};

// Where a sheet (w x h) lies centred on a white gray page (W x H). A sheet
// larger than the page in either direction is placed at 0 and cut to the page.
struct GrayPlacement {
    const std::uint8_t* sheet;
    std::size_t w, W;
    std::size_t top, left, rows, cols;
    GrayPlacement(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::size_t W, std::size_t H);
    // Row y of the gray page into `line` (W bytes), every byte written once.
    void Row(std::size_t y, std::uint8_t* line) const;
};

// Places the sheet centred on the gray page, as GrayPlacement lays it.
void GenerateDestGrayImg(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::uint8_t* page,
                         std::size_t W, std::size_t H);

// Halves the lines: target row j = (row 2j + row 2j+1) / 2; an unpaired last
// row is averaged with the row above it. The target holds (height + 1) / 2 rows.
bool Scale200x100(const std::uint8_t* source, std::size_t width, std::size_t height, std::uint8_t* target);

// 5 x 5 sharpening; pixels whose neighbourhood is nearly white (mean above
// 245) become white, and the two-pixel border keeps the source values. The
// kernel is a compile-time constant so that its zero entries cost nothing;
// built for the two kernels above.
template <const SharpenKernel& kernel>
void sharpenImage(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t height);

// The fax halftone of a gray image (width a multiple of 8) into a fax image
// of `targetRows` rows. Index 2 writes two fax rows per gray row, the others
// one; rows beyond the target are dropped, target rows left over are white.
void FaxHalftone(const std::uint8_t* image, std::size_t width, std::size_t height, std::uint8_t* target,
                 std::size_t targetRows, int resolutionIndex);
// The threshold halftone (fine and photo) of the gray page a placement lays
// (W a multiple of 8, H rows, as many as the target's), made row by row
// without the page itself: the bits FaxHalftone gives for that page.
void FaxHalftonePlaced(const GrayPlacement& page, std::size_t H, std::uint8_t* target);
