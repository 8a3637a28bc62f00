// Fixed tables of the brush realisation (bits: 1 white, 0 black; most
// significant bit leftmost).
#pragma once

#include <cstdint>

// The six standard hatches, 16 x 16, by engine hatch index.
extern const std::uint16_t kStandardHatches[6][16];
// Threshold matrix of the brush dither: a gray g gives white where g >= D.
extern const std::uint8_t kBrushDither[16][16];
// Row r of the 32 x 32 wide diagonal pattern n (0, 1 or 2).
std::uint32_t WideDiagonalRow(int n, int r);
