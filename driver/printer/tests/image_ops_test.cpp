#include "printer/image_ops.h"

#include <platform_testing/temp_machine.h>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<BYTE> Sequence(size_t n)
{
    std::vector<BYTE> v(n);
    std::iota(v.begin(), v.end(), BYTE{1});
    return v;
}

TEST(ImageOps, ReverseTurnsByHalfACircle)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> image = Sequence(6); // 3 x 2: 1 2 3 / 4 5 6
    ASSERT_TRUE(ReverseImage(image.data(), 3, 2));
    EXPECT_EQ(image, (std::vector<BYTE>{6, 5, 4, 3, 2, 1}));
}

TEST(ImageOps, MirrorReversesEachLine)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> image = Sequence(6);
    ASSERT_TRUE(MirrorImage(image.data(), 3, 2));
    EXPECT_EQ(image, (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
}

TEST(ImageOps, InvertComplementsEveryByte)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> image = {0, 1, 128, 255};
    ASSERT_TRUE(InvertImage(image.data(), 4));
    EXPECT_EQ(image, (std::vector<BYTE>{255, 254, 127, 0}));
}

TEST(ImageOps, CenterLinesPlacesTheImageInTheMiddleOnWhite)
{
    platform_testing::TempMachine machine;
    const std::vector<BYTE> source = {1, 2, 3, 4}; // 2 x 2
    std::vector<BYTE> target(2 * 5, 7);
    ASSERT_TRUE(CenterLines(source.data(), 2, 2, target.data(), 5));
    // (5 - 2) / 2 = 1 line of white above, two below.
    EXPECT_EQ(target, (std::vector<BYTE>{255, 255, 1, 2, 3, 4, 255, 255, 255, 255}));

    std::vector<BYTE> same(4, 7);
    ASSERT_TRUE(CenterLines(source.data(), 2, 2, same.data(), 2));
    EXPECT_EQ(same, source);
}

TEST(ImageOps, CenterColumnsPlacesEachLineInTheMiddleOnWhite)
{
    platform_testing::TempMachine machine;
    const std::vector<BYTE> source = {1, 2, 3, 4}; // 2 x 2
    std::vector<BYTE> target(5 * 2, 7);
    ASSERT_TRUE(CenterColumns(source.data(), 2, 2, target.data(), 5));
    EXPECT_EQ(target, (std::vector<BYTE>{255, 1, 2, 255, 255, 255, 3, 4, 255, 255}));
}

TEST(ImageOps, RefusedArguments)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> image(16, 9);
    std::vector<BYTE> target(64, 9);
    EXPECT_FALSE(ReverseImage(nullptr, 4, 4));
    EXPECT_FALSE(ReverseImage(image.data(), 0, 4));
    EXPECT_FALSE(MirrorImage(image.data(), 4, -1));
    EXPECT_FALSE(InvertImage(nullptr, 4));
    EXPECT_FALSE(InvertImage(image.data(), 0));
    EXPECT_FALSE(CenterLines(image.data(), 4, 4, target.data(), 3)); // th < h
    EXPECT_FALSE(CenterLines(image.data(), 4, 4, nullptr, 8));
    EXPECT_FALSE(CenterColumns(image.data(), 4, 4, target.data(), 3)); // tw < w
    EXPECT_FALSE(CenterColumns(nullptr, 4, 4, target.data(), 8));
    EXPECT_FALSE(DrawPageFrame(image.data(), 4, 4, 0, 1, kFrameSolid, 0));   // inset below 1
    EXPECT_FALSE(DrawPageFrame(image.data(), 4, 4, 101, 1, kFrameSolid, 0)); // inset above 100
    EXPECT_FALSE(DrawPageFrame(image.data(), 4, 4, 1, 51, kFrameSolid, 0));  // too thick
    EXPECT_FALSE(DrawPageFrame(image.data(), 4, 4, 1, 1, 2, 0));             // unknown style
    EXPECT_EQ(image, std::vector<BYTE>(16, 9));
    EXPECT_EQ(target, std::vector<BYTE>(64, 9));
}

TEST(ImageOps, FrameInsetEightThicknessFive)
{
    platform_testing::TempMachine machine;
    std::vector<BYTE> image(100 * 100, 255);
    ASSERT_TRUE(DrawPageFrame(image.data(), 100, 100, 8, 5, kFrameSolid, 0));
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool band = (in(y, 8, 12) || in(y, 87, 91)) && in(x, 8, 91);
            const bool side = in(y, 13, 86) && (in(x, 8, 12) || in(x, 87, 91));
            ASSERT_EQ(image[y * 100 + x], band || side ? 0 : 255) << "x " << x << " y " << y;
        }
    }
}

TEST(ImageOps, FrameLargerThanTheImageStaysInside)
{
    platform_testing::TempMachine machine;
    // Guard bytes around a 10 x 10 image: an inset of 40 must touch nothing.
    std::vector<BYTE> buffer(300, 255);
    BYTE* image = buffer.data() + 100;
    ASSERT_TRUE(DrawPageFrame(image, 10, 10, 40, 50, kFrameSolid, 0));
    EXPECT_EQ(buffer, std::vector<BYTE>(300, 255));
    ASSERT_TRUE(DrawPageFrame(image, 10, 10, 3, 50, kFrameSolid, 0));
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(buffer[i], 255);
    for (size_t i = 200; i < 300; ++i) EXPECT_EQ(buffer[i], 255);
}

} // namespace
