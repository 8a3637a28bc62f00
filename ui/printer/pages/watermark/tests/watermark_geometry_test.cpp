// The preview's arithmetic: font heights, angles, colours, placement of the
// text on the page, and the gray and lightening of bitmap watermarks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "pages/watermark/watermark_geometry.h"

namespace {

TEST(WatermarkGeometry, FontHeightsFromPointsAndResolution) {
    struct Case {
        int points, dpi, nominal, lfHeight;
    } cases[] = {
        {12, 96, 20, -3},  {18, 96, 33, -4},  {24, 96, 33, -4},   {36, 96, 41, -6},   {54, 96, 70, -9},
        {72, 120, 78, -13}, {114, 96, 155, -21}, {200, 96, 279, -37}, {288, 600, 64, -53},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WatermarkNominalHeight(c.points, c.dpi), c.nominal) << c.points << " pt at " << c.dpi;
        EXPECT_EQ(WatermarkFontHeight(c.nominal, c.dpi), c.lfHeight) << c.points << " pt at " << c.dpi;
    }
    EXPECT_EQ(WatermarkNominalHeight(72, 0), 0) << "a device context without resolution";
}

TEST(WatermarkGeometry, EscapementsAndColours) {
    const std::pair<int, int> angles[] = {{0, 0}, {45, 450}, {90, 900}, {-45, 3150}, {-90, 2700}, {360, 0}};
    for (auto [angle, escapement] : angles)
        EXPECT_EQ(WatermarkEscapement(angle), escapement) << angle;

    const std::pair<int, COLORREF> darkness[] = {{0, RGB(192, 192, 192)}, {1, RGB(144, 144, 144)},
                                                 {2, RGB(96, 96, 96)},    {3, RGB(48, 48, 48)},
                                                 {4, RGB(0, 0, 0)},       {-1, RGB(0, 0, 0)}};
    for (auto [level, colour] : darkness)
        EXPECT_EQ(DarknessColor(level), colour) << level;
    EXPECT_EQ(GrayColor(RGB(255, 0, 0)), RGB(85, 85, 85));
    EXPECT_EQ(GrayColor(RGB(10, 20, 33)), RGB(21, 21, 21));
}

// The page as the portrait preview box draws it.
constexpr int kPageWidth = 113;
constexpr int kPageHeight = 159;

TEST(WatermarkGeometry, RotatedTextIsCentredOnThePage) {
    const SIZE extent{80, 20};
    for (int angle : {0, 30, 45, 60, 90, -30, -45, -90}) {
        TextWatermarkShape shape;
        shape.escapement = WatermarkEscapement(angle);
        shape.points = 72;
        TextPlacement p = PlaceTextWatermark(shape, extent, kPageWidth, kPageHeight);
        // The corners of the text as GDI turns it (counter-clockwise, y down).
        const double a = angle * 3.14159 / 180;
        const double dx[] = {0, extent.cx * std::cos(a), extent.cy * std::sin(a),
                             extent.cx * std::cos(a) + extent.cy * std::sin(a)};
        const double dy[] = {0, -extent.cx * std::sin(a), extent.cy * std::cos(a),
                             -extent.cx * std::sin(a) + extent.cy * std::cos(a)};
        const double left = p.start.x + *std::min_element(dx, dx + 4);
        const double right = p.start.x + *std::max_element(dx, dx + 4);
        const double top = p.start.y + *std::min_element(dy, dy + 4);
        const double bottom = p.start.y + *std::max_element(dy, dy + 4);
        EXPECT_NEAR((left + right) / 2, kPageWidth / 2.0, 1.5) << angle;
        EXPECT_NEAR((top + bottom) / 2, kPageHeight / 2.0, 1.5) << angle;
        EXPECT_NEAR(right - left, p.box.cx, 1.0) << angle;
        EXPECT_NEAR(bottom - top, p.box.cy, 1.0) << angle;
    }
}

TEST(WatermarkGeometry, ItalicGrowthAndCustomPosition) {
    TextWatermarkShape shape;
    shape.points = 72;
    shape.italic = true;
    TextPlacement p = PlaceTextWatermark(shape, {280, 60}, kPageWidth, kPageHeight);
    EXPECT_EQ(p.extent.cx, 300);
    EXPECT_EQ(p.extent.cy, 64);
    EXPECT_EQ(p.start.x, -83);
    EXPECT_EQ(p.start.y, 49);
    // Small italics and upright text keep their measured extent.
    shape.points = 24;
    EXPECT_EQ(PlaceTextWatermark(shape, {280, 60}, kPageWidth, kPageHeight).extent.cx, 280);

    TextWatermarkShape upright;
    TextPlacement centred = PlaceTextWatermark(upright, {40, 20}, kPageWidth, kPageHeight);
    EXPECT_EQ(centred.start.x, 36);
    EXPECT_EQ(centred.start.y, 69);
    upright.position = 10;
    upright.xPercent = 100;
    upright.yPercent = 0;
    TextPlacement moved = PlaceTextWatermark(upright, {40, 20}, kPageWidth, kPageHeight);
    EXPECT_EQ(moved.start.x - centred.start.x, 56) << "half a page width to the right";
    EXPECT_EQ(moved.start.y - centred.start.y, -73);
    upright.position = 5; // percentages count only for the custom position
    EXPECT_EQ(PlaceTextWatermark(upright, {40, 20}, kPageWidth, kPageHeight).start.x, 36);
}

TEST(WatermarkGeometry, GrayAndLighteningBytes) {
    struct Pixel {
        std::uint8_t b, g, r, gray;
    } pixels[] = {{255, 255, 255, 255}, {0, 0, 0, 0}, {255, 0, 0, 73}, {0, 255, 0, 154}, {0, 0, 255, 26},
                  {100, 150, 200, 140}};
    for (const auto& p : pixels)
        EXPECT_EQ(GrayPixel(p.b, p.g, p.r), p.gray) << int(p.b) << "," << int(p.g) << "," << int(p.r);

    const std::array<std::uint8_t, 256> expected = {
        0, 45, 56, 63, 69, 74, 79, 82, 86, 89, 92, 95, 98, 100, 102, 105,
        107, 109, 111, 113, 115, 116, 118, 120, 121, 123, 124, 126, 127, 129, 130, 131,
        133, 134, 135, 137, 138, 139, 140, 141, 142, 144, 145, 146, 147, 148, 149, 150,
        151, 152, 153, 154, 155, 156, 156, 157, 158, 159, 160, 161, 162, 163, 163, 164,
        165, 166, 167, 167, 168, 169, 170, 171, 171, 172, 173, 173, 174, 175, 176, 176,
        177, 178, 178, 179, 180, 180, 181, 182, 182, 183, 184, 184, 185, 186, 186, 187,
        187, 188, 189, 189, 190, 190, 191, 192, 192, 193, 193, 194, 194, 195, 196, 196,
        197, 197, 198, 198, 199, 199, 200, 200, 201, 202, 202, 203, 203, 204, 204, 205,
        205, 206, 206, 207, 207, 208, 208, 209, 209, 210, 210, 210, 211, 211, 212, 212,
        213, 213, 214, 214, 215, 215, 216, 216, 216, 217, 217, 218, 218, 219, 219, 220,
        220, 220, 221, 221, 222, 222, 222, 223, 223, 224, 224, 225, 225, 225, 226, 226,
        227, 227, 227, 228, 228, 229, 229, 229, 230, 230, 231, 231, 231, 232, 232, 232,
        233, 233, 234, 234, 234, 235, 235, 235, 236, 236, 237, 237, 237, 238, 238, 238,
        239, 239, 239, 240, 240, 241, 241, 241, 242, 242, 242, 243, 243, 243, 244, 244,
        244, 245, 245, 245, 246, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249,
        250, 250, 250, 251, 251, 251, 252, 252, 252, 253, 253, 253, 254, 254, 254, 255,
    };
    EXPECT_EQ(LighteningTable(), expected);

    // A 2 x 1 picture: blue and white pixels, two padding bytes that only the lightening touches.
    std::uint8_t bits[8] = {255, 0, 0, 255, 255, 255, 0, 0};
    GrayWatermarkBits(bits, 2, 1, false);
    EXPECT_EQ(std::vector<std::uint8_t>(bits, bits + 8), (std::vector<std::uint8_t>{73, 73, 73, 255, 255, 255, 0, 0}));
    GrayWatermarkBits(bits, 2, 1, true);
    EXPECT_EQ(bits[0], expected[73]); // a gray pixel stays gray, then lightens
    EXPECT_EQ(bits[6], 0);           // padding: 0 stays 0
    EXPECT_EQ(bits[3], 255);
}

TEST(WatermarkGeometry, StretchPicksTheNearestPixel) {
    // 2 x 1: a blue and a red pixel, padded to 8 bytes.
    const std::uint8_t bits[8] = {255, 0, 0, 0, 0, 255, 0, 0};
    const std::vector<std::uint8_t> wide = StretchWatermarkBits(bits, 2, 1, 4, 2);
    const std::vector<std::uint8_t> row = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    std::vector<std::uint8_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(wide, expected);
    EXPECT_EQ(StretchWatermarkBits(bits, 2, 1, 1, 1), (std::vector<std::uint8_t>{255, 0, 0, 0}));
    EXPECT_TRUE(StretchWatermarkBits(bits, 2, 1, 0, 5).empty());
    EXPECT_TRUE(StretchWatermarkBits(bits, 2, 1, 30000, 30000).empty()) << "above the cap";
}

TEST(WatermarkGeometry, BitmapBufferSizesAreCheckedAndCapped) {
    struct Case {
        long long width, height;
        std::size_t bytes;
    } cases[] = {
        {1, 1, 4},
        {3, 2, 24},
        {4, 3, 36},
        {0, 5, 0},
        {5, -1, 0},
        {5592405, 1, 16777216}, // a row of 16 MiB
        {22369621, 1, 67108864}, // exactly the cap
        {22369622, 1, 0},
        {INT_MAX, INT_MAX, 0},   // would overflow 32 bits many times over
        {LLONG_MAX, 2, 0},
        {8192, 8192, 0},         // 192 MiB
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatermarkBitsSize(c.width, c.height), c.bytes) << c.width << " x " << c.height;
}

} // namespace
