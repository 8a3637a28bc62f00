// The fax halftones: a 16 x 16 threshold matrix for standard, fine and photo,
// and for superfine a two-line matrix that turns each gray row into two fax
// rows of four darkness levels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "convert/fax_image_ops.h"

namespace {

constexpr std::uint8_t kThreshold[16][16] = {
    {38, 139, 50, 161, 39, 146, 57, 168, 38, 141, 51, 164, 39, 147, 58, 169},
    {186, 79, 214, 111, 192, 86, 222, 118, 187, 81, 216, 112, 194, 88, 224, 120},
    {63, 173, 41, 150, 71, 180, 44, 157, 66, 175, 41, 152, 72, 181, 45, 158},
    {230, 125, 198, 94, 238, 133, 206, 102, 233, 128, 200, 96, 240, 135, 208, 105},
    {40, 148, 60, 171, 38, 142, 53, 165, 40, 150, 61, 172, 39, 143, 54, 166},
    {195, 90, 227, 122, 189, 82, 218, 114, 196, 92, 229, 125, 191, 84, 221, 116},
    {74, 183, 46, 160, 68, 176, 42, 153, 76, 184, 48, 160, 69, 177, 43, 156},
    {242, 136, 209, 106, 234, 130, 202, 98, 244, 136, 211, 109, 237, 130, 204, 100},
    {38, 142, 52, 164, 39, 147, 59, 170, 38, 139, 50, 163, 39, 146, 58, 169},
    {188, 81, 217, 113, 194, 89, 225, 122, 187, 79, 215, 112, 193, 87, 223, 119},
    {66, 175, 41, 153, 74, 182, 46, 160, 65, 174, 41, 152, 72, 181, 45, 157},
    {234, 128, 201, 97, 241, 136, 208, 105, 232, 127, 199, 94, 240, 133, 207, 103},
    {41, 150, 62, 173, 39, 144, 55, 168, 40, 148, 61, 171, 38, 143, 54, 165},
    {197, 92, 229, 125, 192, 85, 222, 116, 196, 92, 228, 123, 190, 83, 219, 116},
    {77, 185, 49, 161, 70, 178, 44, 156, 75, 184, 47, 160, 68, 177, 43, 154},
    {244, 138, 213, 109, 237, 132, 205, 101, 243, 136, 210, 107, 236, 130, 203, 99},
};

// Row 3 ends in 0 0 and row 9 holds 32 in its ninth place; both as the
// device expects them.
constexpr std::uint8_t kTwoLine[16][16] = {
    {0, 98, 15, 137, 2, 107, 21, 149, 0, 100, 16, 141, 3, 109, 23, 153},
    {187, 43, 227, 70, 199, 50, 235, 77, 191, 44, 229, 71, 201, 52, 237, 78},
    {28, 161, 5, 117, 36, 174, 10, 126, 29, 165, 6, 119, 37, 178, 11, 130},
    {242, 84, 209, 56, 249, 91, 219, 63, 244, 85, 251, 93, 221, 65, 0, 0},
    {3, 111, 25, 156, 0, 102, 18, 142, 4, 113, 26, 158, 1, 104, 20, 146},
    {204, 53, 239, 80, 193, 47, 231, 73, 207, 55, 241, 82, 196, 49, 233, 75},
    {38, 181, 12, 131, 32, 168, 7, 120, 41, 184, 13, 135, 33, 171, 9, 124},
    {253, 95, 223, 66, 246, 87, 214, 60, 254, 96, 225, 68, 248, 89, 216, 61},
    {0, 102, 17, 142, 3, 109, 24, 155, 0, 100, 16, 139, 2, 107, 22, 151},
    {192, 46, 230, 73, 203, 53, 238, 80, 32, 44, 228, 71, 200, 50, 236, 78},
    {31, 166, 7, 120, 38, 180, 11, 130, 29, 163, 6, 117, 36, 177, 10, 128},
    {245, 85, 212, 60, 252, 93, 221, 66, 243, 84, 211, 58, 250, 91, 219, 65},
    {5, 115, 27, 160, 1, 106, 20, 148, 4, 113, 26, 156, 1, 104, 19, 144},
    {208, 56, 242, 82, 198, 49, 234, 77, 205, 55, 240, 82, 194, 47, 232, 75},
    {41, 186, 14, 135, 34, 172, 9, 124, 40, 183, 13, 133, 33, 169, 8, 122},
    {255, 98, 226, 70, 249, 89, 217, 63, 253, 96, 223, 68, 247, 87, 215, 61},
};

// Darkness 0..4 level 0, 5..18 level 1, 19..47 level 2, 48..255 level 3.
constexpr int kLevel1 = 5;
constexpr int kLevel2 = 19;
constexpr int kLevel3 = 48;

// Eight 0/1 bytes (first pixel in the lowest byte) to one fax byte, first
// pixel in the most significant bit.
inline std::uint8_t PackBits(const std::uint8_t* ones) {
    std::uint64_t v;
    std::memcpy(&v, ones, 8);
    return static_cast<std::uint8_t>((v * 0x8040201008040201ULL) >> 56);
}

void PackRow(const std::uint8_t* ones, std::size_t width, std::uint8_t* out) {
    for (std::size_t x = 0; x < width; x += 8) {
        out[x / 8] = PackBits(ones + x);
    }
}

// The matrix repeated across the width, row by row, so the per-pixel loops
// run over plain arrays.
std::vector<std::uint8_t> Tiled(const std::uint8_t (&matrix)[16][16], std::size_t width) {
    std::vector<std::uint8_t> tiled(16 * width);
    for (std::size_t y = 0; y < 16; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            tiled[y * width + x] = matrix[y][x % 16];
        }
    }
    return tiled;
}

std::size_t ThresholdHalftone(const std::uint8_t* image, std::size_t width, std::size_t height,
                              std::uint8_t* target, std::size_t targetRows) {
    const std::vector<std::uint8_t> tiled = Tiled(kThreshold, width);
    std::vector<std::uint8_t> ones(width);
    const std::size_t rowBytes = width / 8;
    const std::size_t rows = std::min(height, targetRows);
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict t = tiled.data() + (y % 16) * width;
        const std::uint8_t* __restrict p = image + y * width;
        std::uint8_t* __restrict o = ones.data();
        for (std::size_t x = 0; x < width; ++x) {
            o[x] = p[x] < t[x] ? 1 : 0;
        }
        PackRow(o, width, target + y * rowBytes);
    }
    return rows;
}

std::size_t TwoLineHalftone(const std::uint8_t* image, std::size_t width, std::size_t height,
                            std::uint8_t* target, std::size_t targetRows) {
    const std::vector<std::uint8_t> tiled = Tiled(kTwoLine, width);
    std::vector<std::uint8_t> low(width);
    std::vector<std::uint8_t> high(width);
    const std::size_t rowBytes = width / 8;
    std::size_t written = 0;
    for (std::size_t y = 0; y < height && 2 * y < targetRows; ++y) {
        const std::uint8_t* __restrict m = tiled.data() + (y % 16) * width;
        const std::uint8_t* __restrict p = image + y * width;
        std::uint8_t* __restrict lo = low.data();
        std::uint8_t* __restrict hi = high.data();
        for (std::size_t x = 0; x < width; ++x) {
            auto sum = static_cast<std::uint16_t>(p[x] + m[x]);
            auto d = static_cast<std::uint8_t>(p[x] == 0 ? 255 : 255 - (sum > 255 ? 255 : sum));
            lo[x] = ((d >= kLevel1 && d < kLevel2) || d >= kLevel3) ? 1 : 0;
            hi[x] = d >= kLevel2 ? 1 : 0;
        }
        PackRow(lo, width, target + 2 * y * rowBytes);
        written = 2 * y + 1;
        if (2 * y + 1 < targetRows) {
            PackRow(hi, width, target + (2 * y + 1) * rowBytes);
            written = 2 * y + 2;
        }
    }
    return written;
}

} // namespace

void FaxHalftone(const std::uint8_t* image, std::size_t width, std::size_t height, std::uint8_t* target,
                 std::size_t targetRows, int resolutionIndex) {
    std::size_t written = resolutionIndex == 2 ? TwoLineHalftone(image, width, height, target, targetRows)
                                               : ThresholdHalftone(image, width, height, target, targetRows);
    std::memset(target + written * (width / 8), 0, (targetRows - written) * (width / 8));
}
