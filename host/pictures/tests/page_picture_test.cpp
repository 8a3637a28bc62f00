// Shrinking packed pages into grey pictures, and the PNG read back by Cairo.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "page_picture.h"
#include "platform_testing/temp_machine.h"

using namespace zeruv_run;

namespace {

struct ShrinkCase {
    const char* name;
    std::uint32_t width, height, bitsPerPixel;
    double xDpi, yDpi;
    std::vector<std::uint8_t> rows;
    std::uint32_t longestSide;
    std::uint32_t expectedWidth, expectedHeight;
    std::vector<std::uint8_t> expectedGrey;
};

TEST(ShrinkPage, AveragesEachCellIntoGrey) {
    const std::vector<ShrinkCase> cases{
        // Left half black: one black and one white pixel.
        {"halves", 4, 2, 1, 0, 0, {0xC0, 0xC0}, 2, 2, 1, {0, 255}},
        // A checkerboard halftone becomes middle grey.
        {"checkerboard", 8, 8, 1, 0, 0, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 1, 1, 1, {127}},
        // Two-bit codes 0 to 3 run from white to black; small pages stay as they are.
        {"two bits", 4, 1, 2, 0, 0, {0x1B}, 100, 4, 1, {255, 170, 85, 0}},
        // The padding bits past the last pixel count for nothing.
        {"padding", 3, 1, 1, 0, 0, {0xFF}, 1, 1, 1, {0}},
        // 200 x 100 dpi becomes square pixels at 100 dpi.
        {"fax resolution", 8, 4, 1, 200, 100, {0xF0, 0xF0, 0x0F, 0x0F}, 100, 4, 4,
         {0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 0, 0, 255, 255, 0, 0}},
    };
    for (const ShrinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GreyPicture p = ShrinkPage({c.width, c.height, c.bitsPerPixel, c.xDpi, c.yDpi, c.rows}, c.longestSide);
        EXPECT_EQ(p.width, c.expectedWidth);
        EXPECT_EQ(p.height, c.expectedHeight);
        EXPECT_EQ(p.grey, c.expectedGrey);
    }
}

TEST(ShrinkPage, KeepsTheProportionOfALargePage) {
    // An A4 page at 600 dpi, all white.
    const std::vector<std::uint8_t> rows(std::size_t{620} * 7016, 0);
    const GreyPicture p = ShrinkPage({4960, 7016, 1, 600, 600, rows});
    EXPECT_EQ(p.height, kPictureSide);
    EXPECT_EQ(p.width, 848u); // 4960 x 1200 / 7016
    EXPECT_EQ(p.grey, std::vector<std::uint8_t>(std::size_t{848} * 1200, 255));
}

TEST(ShrinkPage, RefusesPagesItCannotRead) {
    const std::vector<std::uint8_t> rows{0, 0, 0};
    EXPECT_TRUE(ShrinkPage({8, 4, 1, 0, 0, rows}).grey.empty());  // rows cut short
    EXPECT_TRUE(ShrinkPage({8, 3, 4, 0, 0, rows}).grey.empty());  // four bits per pixel
    EXPECT_TRUE(ShrinkPage({0, 3, 1, 0, 0, rows}).grey.empty());  // no width
}

TEST(WritePng, CairoReadsBackTheGreys) {
    platform_testing::TempMachine machine;
    const auto file = machine.root() / "grey.png";
    std::string error;
    ASSERT_TRUE(WritePng({3, 2, {0, 128, 255, 255, 64, 0}}, file, error)) << error;
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png), 3);
    ASSERT_EQ(cairo_image_surface_get_height(png), 2);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    cairo_surface_destroy(png);
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0, 0x808080, 0xFFFFFF, 0xFFFFFF, 0x404040, 0}));

    EXPECT_FALSE(WritePng({3, 2, {0, 128, 255, 255, 64, 0}}, machine.root() / "missing" / "grey.png", error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

} // namespace
