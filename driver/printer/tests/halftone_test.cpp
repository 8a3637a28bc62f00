#include "printer/halftone.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One 16 x 16 cell of a flat source value, halftoned.
std::vector<BYTE> FlatCell(BYTE value, LONG quality)
{
    std::vector<BYTE> source(256, value);
    std::vector<BYTE> target(HalftoneTargetBytes(16, 16, quality), 0);
    HalftoneImage(source.data(), 16, 16, target.data(), quality);
    return target;
}

int CountOneBits(const std::vector<BYTE>& bits)
{
    int n = 0;
    for (BYTE b : bits) n += __builtin_popcount(b);
    return n;
}

int CountCodes(const std::vector<BYTE>& bits, int code)
{
    int n = 0;
    for (BYTE b : bits)
        for (int shift = 0; shift < 8; shift += 2) n += ((b >> shift) & 3) == code;
    return n;
}

TEST(Halftone, PinnedCellCounts)
{
    platform_testing::TempMachine machine;
    EXPECT_EQ(CountOneBits(FlatCell(128, 600)), 122);
    EXPECT_EQ(CountOneBits(FlatCell(254, 600)), 2);
    EXPECT_EQ(CountCodes(FlatCell(1, kQuality1200), 3), 178);
    // 250 at 1200: v = 5 - T is positive only where T is below 5.
    EXPECT_EQ(CountCodes(FlatCell(250, kQuality1200), 0), 256 - 20);
}

TEST(Halftone, WhiteAndBlack)
{
    platform_testing::TempMachine machine;
    for (LONG quality : {600, kQuality1200}) {
        EXPECT_EQ(FlatCell(255, quality), std::vector<BYTE>(HalftoneTargetBytes(16, 16, quality), 0x00));
        EXPECT_EQ(FlatCell(0, quality), std::vector<BYTE>(HalftoneTargetBytes(16, 16, quality), 0xFF));
    }
}

TEST(Halftone, BlackWherePixelIsBelowThreshold)
{
    platform_testing::TempMachine machine;
    const std::vector<BYTE> cell = FlatCell(128, 600);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int bit = (cell[r * 2 + c / 8] >> (7 - c % 8)) & 1;
            EXPECT_EQ(bit, kHalftoneMatrix[r][c] > 128 ? 1 : 0) << r << "," << c;
        }
}

TEST(Halftone, LevelTable)
{
    platform_testing::TempMachine machine;
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {23, 1}, {24, 2}, {63, 2}, {64, 3}, {255, 3}};
    for (auto [v, code] : cases) EXPECT_EQ(kHalftoneLevels[v], code) << v;
}

// The matrix column and the output bits run on across line ends, so a width
// that is not a multiple of 16 shifts the pattern from line to line. Checked
// pixel by pixel against the rule on widths that exercise every path, with
// white lines among random ones, and on
// a ragged page large enough to be halftoned in bands by several threads.
TEST(Halftone, RunsOnAcrossLineEnds)
{
    platform_testing::TempMachine machine;
    std::mt19937 random(7);
    for (LONG quality : {600, kQuality1200}) {
        for (auto [w, h] : {std::pair<LONG, LONG>{1, 19}, {5, 19}, {16, 19}, {37, 19}, {48, 19}, {2053, 2050}}) {
            std::vector<BYTE> source(static_cast<size_t>(w * h));
            for (BYTE& b : source) b = static_cast<BYTE>(random());
            // White lines among them, which leave their bits as zeroed.
            for (LONG y = 1; y < h; y += 3) std::fill_n(source.begin() + y * w, w, BYTE{255});
            std::vector<BYTE> target(HalftoneTargetBytes(w, h, quality), 0);
            HalftoneImage(source.data(), w, h, target.data(), quality);
            for (LONG k = 0; k < w * h; ++k) {
                const int s = source[k];
                const int t = kHalftoneMatrix[(k / w) % 16][k % 16];
                int expected, got;
                if (quality == kQuality1200) {
                    const int v = s == 0 ? 255 : std::max(0, 255 - s - t);
                    expected = kHalftoneLevels[v];
                    got = (target[k / 4] >> (6 - 2 * (k % 4))) & 3;
                } else {
                    expected = s < t;
                    got = (target[k / 8] >> (7 - k % 8)) & 1;
                }
                ASSERT_EQ(got, expected) << "quality " << quality << " w " << w << " pixel " << k;
            }
        }
    }
}

TEST(Halftone, MissingBufferOrEmptyImageDoesNothing)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> source(256, 0);
    std::vector<BYTE> target(32, 0);
    HalftoneImage(nullptr, 16, 16, target.data(), 600);
    HalftoneImage(source.data(), 16, 16, nullptr, 600);
    HalftoneImage(source.data(), 0, 16, target.data(), 600);
    HalftoneImage(source.data(), 16, -1, target.data(), kQuality1200);
    EXPECT_EQ(target, std::vector<BYTE>(32, 0));
    EXPECT_EQ(HalftoneTargetBytes(5, 3, 600), 2u); // 15 bits still need two bytes
}

} // namespace
