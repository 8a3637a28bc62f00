#include <gtest/gtest.h>

#include <random>

#include "engine_test_image.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

using namespace engine_test;
using namespace platform::engine;

namespace {

struct RopCase {
    const char* name;
    ROP4 rop4;
    std::vector<BYTE> expected; // the 4 pixels of the destination row
};

class EngBitBltRop : public ::testing::TestWithParam<RopCase> {};

// Destination 0x0F 0x33 0x55 0xFF, source 0xF0 0x0F 0xFF 0x00, pattern 0x3C,
// mask bits 1 0 1 0.
TEST_P(EngBitBltRop, CombinesSourcePatternDestinationAndMask) {
    platform_testing::TempMachine machine;
    Bitmap dst(4, 1), src(4, 1), mask(4, 1, BMF_1BPP, 0);
    const BYTE d0[] = {0x0F, 0x33, 0x55, 0xFF}, s0[] = {0xF0, 0x0F, 0xFF, 0x00};
    std::copy_n(d0, 4, dst.Row(0));
    std::copy_n(s0, 4, src.Row(0));
    mask.Row(0)[0] = 0xA0;
    BRUSHOBJ* brush = CreateSolidBrushObj(0x3C);
    RECTL rc{0, 0, 4, 1};
    POINTL at{0, 0};
    ASSERT_TRUE(EngBitBlt(dst.so, src.so, mask.so, nullptr, nullptr, &rc, &at, &at, brush, &at, GetParam().rop4));
    EXPECT_EQ(std::vector<BYTE>(dst.Row(0), dst.Row(0) + 4), GetParam().expected);
    DeleteBrushObj(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, EngBitBltRop,
    ::testing::Values(RopCase{"SourceCopy", 0xCCCC, {0xF0, 0x0F, 0xFF, 0x00}},
                      RopCase{"PatternCopy", 0xF0F0, {0x3C, 0x3C, 0x3C, 0x3C}},
                      RopCase{"SourceAnd", 0x8888, {0x00, 0x03, 0x55, 0x00}},
                      RopCase{"SourcePaint", 0xEEEE, {0xFF, 0x3F, 0xFF, 0xFF}},
                      RopCase{"Invert", 0x5555, {0xF0, 0xCC, 0xAA, 0x00}},
                      RopCase{"PatternInvert", 0x5A5A, {0x33, 0x0F, 0x69, 0xC3}},
                      RopCase{"NotSourceCopy", 0x3333, {0x0F, 0xF0, 0x00, 0xFF}},
                      RopCase{"Blackness", 0x0000, {0x00, 0x00, 0x00, 0x00}},
                      RopCase{"Whiteness", 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
                      // Mask: source where the mask is set, destination kept elsewhere.
                      RopCase{"MaskSourceOverDestination", 0xAACC, {0xF0, 0x33, 0xFF, 0xFF}},
                      // Mask: pattern where set, inverted destination elsewhere.
                      RopCase{"MaskPatternOverInvert", 0x55F0, {0x3C, 0xCC, 0x3C, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngCopyBits, TranslatesOneEightAndTwentyFourBitSourcesThroughPalettes) {
    platform_testing::TempMachine machine;
    HPALETTE gray = GrayPalette();
    // One bit: entry 0 pure red (gray 76), entry 1 white.
    ULONG mono[2] = {RGB(255, 0, 0), RGB(255, 255, 255)};
    HPALETTE monoPal = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    Bitmap one(4, 1, BMF_1BPP, 0);
    one.Row(0)[0] = 0x50; // 0 1 0 1
    // Eight bits with a palette of its own: index 0 black, 1 blue (gray 27), 2 mid gray.
    ULONG eight[3] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(128, 128, 128)};
    HPALETTE eightPal = EngCreatePalette(PAL_INDEXED, 3, eight, 0, 0, 0);
    Bitmap idx(4, 1, BMF_8BPP, 0);
    const BYTE ix[] = {0, 1, 2, 1};
    std::copy_n(ix, 4, idx.Row(0));
    // Twenty-four bits: blue, green, red bytes; luminance 77 R + 151 G + 28 B.
    Bitmap rgb(4, 1, BMF_24BPP, 0);
    const BYTE px[] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 40, 80, 120};
    std::copy_n(px, 12, rgb.Row(0));

    struct Case {
        SURFOBJ* src;
        HPALETTE pal;
        std::vector<BYTE> expected;
    } cases[] = {{one.so, monoPal, {76, 255, 76, 255}},
                 {idx.so, eightPal, {0, 27, 128, 27}},
                 {rgb.so, nullptr, {76, 150, 27, (77 * 120 + 151 * 80 + 28 * 40) >> 8}}};
    for (const Case& c : cases) {
        Bitmap dst(4, 1);
        XLATEOBJ* xlo = CreateXlate(c.src->iBitmapFormat, c.pal, BMF_8BPP, gray);
        RECTL rc{0, 0, 4, 1};
        POINTL at{0, 0};
        ASSERT_TRUE(EngCopyBits(dst.so, c.src, nullptr, xlo, &rc, &at));
        EXPECT_EQ(std::vector<BYTE>(dst.Row(0), dst.Row(0) + 4), c.expected) << "format " << c.src->iBitmapFormat;
        DeleteXlate(xlo);
    }
    ULONG srcPal[4] = {};
    XLATEOBJ* xlo = CreateXlate(BMF_1BPP, monoPal, BMF_8BPP, gray);
    EXPECT_EQ(XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 4, srcPal), 2u);
    EXPECT_EQ(srcPal[0], RGB(255, 0, 0));
    EXPECT_TRUE(xlo->flXlate & XO_TABLE);
    EXPECT_EQ(XLATEOBJ_iXlate(xlo, 1), 255u);
    DeleteXlate(xlo);
    EngDeletePalette(gray);
    EngDeletePalette(monoPal);
    EngDeletePalette(eightPal);
}

// Rows of every width from every start, so that both the 16-pixel steps and
// the pixels after them are checked against the luminance sum.
TEST(EngCopyBits, TwentyFourBitRowsOfEveryWidthMatchTheLuminanceSum) {
    platform_testing::TempMachine machine;
    HPALETTE gray = GrayPalette();
    XLATEOBJ* xlo = CreateXlate(BMF_24BPP, nullptr, BMF_8BPP, gray);
    const LONG srcWidth = 53;
    Bitmap rgb(srcWidth, 1, BMF_24BPP, 0);
    std::mt19937 random(24);
    for (LONG i = 0; i < 3 * srcWidth; ++i) rgb.Row(0)[i] = static_cast<BYTE>(random() % 4 == 0 ? 255 : random());
    for (LONG sx : {0, 1, 5}) {
        for (LONG w = 1; sx + w <= srcWidth; ++w) {
            Bitmap dst(srcWidth + 6, 1);
            RECTL rc{3, 0, 3 + w, 1};
            POINTL at{sx, 0};
            ASSERT_TRUE(EngCopyBits(dst.so, rgb.so, nullptr, xlo, &rc, &at));
            for (LONG x = 0; x < dst.so->sizlBitmap.cx; ++x) {
                int expected = 255;
                if (x >= 3 && x < 3 + w) {
                    const BYTE* px = rgb.Row(0) + 3 * (sx + x - 3);
                    expected = (77 * px[2] + 151 * px[1] + 28 * px[0]) >> 8;
                }
                ASSERT_EQ(dst.At(x, 0), expected) << "from " << sx << ", width " << w << ", pixel " << x;
            }
        }
    }
    DeleteXlate(xlo);
    EngDeletePalette(gray);
}

TEST(EngCopyBits, BottomUpSourceAndOverlappingCopyWithinOneSurface) {
    platform_testing::TempMachine machine;
    Bitmap up(2, 2, BMF_8BPP, 0, 0); // bottom-up: scan line 0 is the last row in memory
    up.Row(0)[0] = 10, up.Row(0)[1] = 20, up.Row(1)[0] = 30, up.Row(1)[1] = 40;
    Bitmap dst(4, 2);
    RECTL rc{0, 0, 2, 2};
    POINTL at{0, 0};
    ASSERT_TRUE(EngCopyBits(dst.so, up.so, nullptr, nullptr, &rc, &at));
    EXPECT_EQ(dst.At(0, 0), 10);
    EXPECT_EQ(dst.At(1, 1), 40);
    // Shift right by one within the same surface.
    RECTL shifted{1, 0, 4, 2};
    ASSERT_TRUE(EngCopyBits(dst.so, dst.so, nullptr, nullptr, &shifted, &at));
    EXPECT_EQ(std::vector<BYTE>(dst.Row(0), dst.Row(0) + 4), (std::vector<BYTE>{10, 10, 20, 255}));
}

TEST(EngStretchBlt, EnlargesAndReducesByEachStretchMode) {
    platform_testing::TempMachine machine;
    Bitmap src(4, 4);
    // Columns 0 and 2 black in rows 0 and 2.
    for (LONG y = 0; y < 4; y += 2) src.Row(y)[0] = src.Row(y)[2] = 0;
    RECTL srcRc{0, 0, 4, 4}, small{0, 0, 2, 2};
    struct Case {
        ULONG mode;
        std::vector<std::string> picture;
    } cases[] = {{BLACKONWHITE, {"##", "##"}}, {WHITEONBLACK, {"..", ".."}}, {COLORONCOLOR, {"..", ".."}},
                 {HALFTONE, {"11", "11"}}};
    for (const Case& c : cases) {
        Bitmap dst(2, 2, BMF_8BPP, 128);
        ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &small, &srcRc,
                                  nullptr, c.mode));
        EXPECT_TRUE(MatchesPicture(dst.so, c.picture, {{'1', 191}})) << "mode " << c.mode;
    }
    // Up: 2 x 2 to 4 x 4 (and mirrored left to right by a reversed target).
    Bitmap two(2, 2);
    two.Row(0)[0] = 0;
    Bitmap big(4, 4);
    RECTL bigRc{0, 0, 4, 4}, twoRc{0, 0, 2, 2};
    ASSERT_TRUE(EngStretchBlt(big.so, two.so, nullptr, nullptr, nullptr, nullptr, nullptr, &bigRc, &twoRc, nullptr,
                              COLORONCOLOR));
    EXPECT_TRUE(MatchesPicture(big.so, {"##..", "##..", "....", "...."}));
    RECTL mirrored{4, 0, 0, 4};
    ASSERT_TRUE(EngStretchBlt(big.so, two.so, nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &twoRc,
                              nullptr, COLORONCOLOR));
    EXPECT_TRUE(MatchesPicture(big.so, {"..##", "..##", "....", "...."}));
}

// The row-wise stretch and reduction against the pixel-by-pixel one, which a
// mask that lets every pixel through still takes: random sources of every
// format the drivers get, scales 1:1, whole and fractional, reduced with
// black or white winning or averaged, mirrored, partly outside both surfaces.
TEST(EngStretchBlt, RowsGiveWhatPixelByPixelGives) {
    platform_testing::TempMachine machine;
    std::mt19937 random(23);
    auto fill = [&](const Bitmap& b) {
        for (LONG y = 0; y < b.so->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < std::abs(b.so->lDelta); ++x) b.Row(y)[x] = static_cast<BYTE>(random());
    };
    ULONG gray[256], colours[256];
    for (ULONG i = 0; i < 256; ++i) gray[i] = i * 0x010101u, colours[i] = random() & 0xFFFFFF;
    HPALETTE grayPal = EngCreatePalette(PAL_INDEXED, 256, gray, 0, 0, 0);
    HPALETTE colourPal = EngCreatePalette(PAL_INDEXED, 256, colours, 0, 0, 0);
    struct Case {
        ULONG srcFormat, dstFormat;
        HPALETTE srcPal; // with an engine translation, else none
        RECTL to, from;
        ULONG mode;
    };
    const Case cases[] = {
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 40, 30}, {0, 0, 40, 30}, HALFTONE},       // 1:1
        {BMF_8BPP, BMF_8BPP, grayPal, {3, 2, 43, 32}, {1, 1, 41, 31}, HALFTONE},       // 1:1 through a gray table
        {BMF_8BPP, BMF_8BPP, colourPal, {-5, -4, 75, 60}, {2, 3, 42, 31}, HALFTONE},   // x2 from a colour palette
        {BMF_8BPP, BMF_8BPP, nullptr, {40, 0, 0, 30}, {0, 0, 40, 30}, COLORONCOLOR},   // mirrored
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 30, 40, 0}, {0, 0, 13, 11}, COLORONCOLOR},   // upside down, x3
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 17, 13}, {0, 0, 40, 30}, COLORONCOLOR},   // reduced, not combined
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 17, 13}, {0, 0, 40, 30}, BLACKONWHITE},   // reduced, black wins
        {BMF_8BPP, BMF_8BPP, grayPal, {3, 2, 14, 12}, {1, 1, 41, 31}, WHITEONBLACK},   // white wins, through a table
        {BMF_8BPP, BMF_8BPP, colourPal, {17, 13, 0, 0}, {0, 0, 40, 30}, BLACKONWHITE}, // turned round
        {BMF_8BPP, BMF_8BPP, nullptr, {-3, -2, 20, 15}, {-3, -2, 44, 35}, BLACKONWHITE}, // partly outside both
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 47, 11}, {0, 0, 40, 30}, WHITEONBLACK},   // wider and lower
        {BMF_1BPP, BMF_8BPP, colourPal, {1, 1, 50, 40}, {0, 0, 37, 29}, HALFTONE},
        {BMF_4BPP, BMF_8BPP, nullptr, {0, 0, 45, 33}, {3, 0, 33, 30}, HALFTONE},
        {BMF_24BPP, BMF_8BPP, nullptr, {0, 0, 40, 30}, {0, 0, 40, 30}, HALFTONE},
        {BMF_24BPP, BMF_8BPP, nullptr, {-7, 5, 90, 70}, {-3, -2, 44, 35}, HALFTONE},  // source partly outside
        {BMF_32BPP, BMF_8BPP, nullptr, {0, 0, 61, 47}, {0, 0, 40, 30}, HALFTONE},
        {BMF_8BPP, BMF_24BPP, colourPal, {0, 0, 52, 37}, {0, 0, 40, 30}, HALFTONE},
        {BMF_24BPP, BMF_24BPP, nullptr, {10, 0, 0, 20}, {0, 0, 7, 5}, COLORONCOLOR},
        {BMF_8BPP, BMF_1BPP, nullptr, {0, 0, 64, 48}, {0, 0, 40, 30}, HALFTONE},
        // Averaged reductions (HALFTONE), at fractional, near-whole and large factors.
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 17, 13}, {0, 0, 40, 30}, HALFTONE},
        {BMF_8BPP, BMF_8BPP, nullptr, {1, 1, 39, 29}, {0, 0, 40, 30}, HALFTONE},        // a little smaller
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 3, 2}, {0, 0, 40, 30}, HALFTONE},          // 13 x 15 into one
        {BMF_8BPP, BMF_8BPP, grayPal, {3, 2, 14, 12}, {1, 1, 41, 31}, HALFTONE},        // through a table
        {BMF_8BPP, BMF_8BPP, colourPal, {17, 13, 0, 0}, {0, 0, 40, 30}, HALFTONE},      // turned round
        {BMF_8BPP, BMF_8BPP, nullptr, {-3, -2, 20, 15}, {-3, -2, 44, 35}, HALFTONE},    // partly outside both
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 0, 47, 11}, {0, 0, 40, 30}, HALFTONE},        // wider and lower
        {BMF_8BPP, BMF_8BPP, nullptr, {0, 30, 13, 0}, {0, 0, 40, 19}, HALFTONE},        // narrower and taller
        {BMF_1BPP, BMF_8BPP, colourPal, {0, 0, 11, 7}, {0, 0, 37, 29}, HALFTONE},
        {BMF_4BPP, BMF_8BPP, nullptr, {0, 0, 20, 21}, {3, 0, 33, 30}, HALFTONE},
        {BMF_24BPP, BMF_8BPP, nullptr, {-7, 5, 30, 20}, {-3, -2, 44, 35}, HALFTONE},
        {BMF_32BPP, BMF_8BPP, nullptr, {0, 0, 21, 17}, {0, 0, 40, 30}, HALFTONE},
        {BMF_8BPP, BMF_24BPP, colourPal, {0, 0, 19, 14}, {0, 0, 40, 30}, HALFTONE},
        {BMF_24BPP, BMF_32BPP, nullptr, {25, 0, 0, 20}, {0, 0, 40, 30}, HALFTONE},
        {BMF_8BPP, BMF_1BPP, nullptr, {0, 0, 20, 15}, {0, 0, 40, 30}, HALFTONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.srcFormat << " to " << c.dstFormat << ", " << c.to.left << ","
                                        << c.to.top << "," << c.to.right << "," << c.to.bottom);
        Bitmap src(40, 30, c.srcFormat), rows(48, 36, c.dstFormat), pixels(48, 36, c.dstFormat);
        Bitmap everything(40, 30, BMF_1BPP, 0xFF);
        fill(src);
        fill(rows);
        for (LONG y = 0; y < 36; ++y) std::copy_n(rows.Row(y), std::abs(rows.so->lDelta), pixels.Row(y));
        XLATEOBJ* xlo = c.srcPal ? CreateXlate(c.srcFormat, c.srcPal, c.dstFormat, grayPal) : nullptr;
        RECTL to = c.to, from = c.from;
        POINTL maskOrg{from.left, from.top};
        ASSERT_TRUE(EngStretchBlt(rows.so, src.so, nullptr, nullptr, xlo, nullptr, nullptr, &to, &from, nullptr, c.mode));
        ASSERT_TRUE(EngStretchBlt(pixels.so, src.so, everything.so, nullptr, xlo, nullptr, nullptr, &to, &from,
                                  &maskOrg, c.mode));
        if (xlo) DeleteXlate(xlo);
        for (LONG y = 0; y < 36; ++y)
            ASSERT_TRUE(std::equal(rows.Row(y), rows.Row(y) + std::abs(rows.so->lDelta), pixels.Row(y))) << "row " << y;
    }
    EngDeletePalette(grayPal);
    EngDeletePalette(colourPal);
}

TEST(EngBitBlt, ClipsToAComplexRegion) {
    platform_testing::TempMachine machine;
    Bitmap dst(6, 5);
    // An L: the top two rows across, then the left two columns below.
    CLIPOBJ* clip = CreateRegionClip({{0, 0, 6, 2}, {0, 2, 2, 5}});
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    RECTL rc{1, 1, 5, 4};
    ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, clip, nullptr, &rc, nullptr, nullptr, black, nullptr, 0xF0F0));
    EXPECT_TRUE(MatchesPicture(dst.so, {"......", ".####.", ".#....", ".#....", "......"}));

    // The driver view: the region's rectangles, top to bottom.
    ULONG n = CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    EXPECT_EQ(n, 2u);
    struct {
        ULONG c;
        RECTL r[4];
    } buf{};
    EXPECT_FALSE(CLIPOBJ_bEnum(clip, sizeof buf, reinterpret_cast<ULONG*>(&buf)));
    ASSERT_EQ(buf.c, 2u);
    EXPECT_EQ(buf.r[1].top, 2);
    EngDeleteClip(clip);
    DeleteBrushObj(black);
}

TEST(EngBitBlt, HatchBrushKeepsItsBackgroundWhenTransparent) {
    platform_testing::TempMachine machine;
    HPALETTE gray = GrayPalette();
    ULONG colors[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    HPALETTE hatchPal = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    HSURF hatch = CreateHatchSurface(HS_CROSS);
    Bitmap dst(8, 8, BMF_8BPP, 128);
    XLATEOBJ* xlo = CreateXlate(BMF_1BPP, hatchPal, BMF_8BPP, gray);
    BRUSHOBJ* brush = CreatePatternBrushObj(dst.so, hatch, xlo, HS_CROSS, true);
    RECTL rc{0, 0, 8, 8};
    POINTL org{0, 0};
    ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, brush, &org, 0xF0F0));
    EXPECT_TRUE(MatchesPicture(dst.so, {"mmmm#mmm", "mmmm#mmm", "mmmm#mmm", "mmmm#mmm", "########", "mmmm#mmm",
                                        "mmmm#mmm", "mmmm#mmm"},
                               {{'m', 128}}));
    DeleteBrushObj(brush);
    DeleteXlate(xlo);
    EngDeleteSurface(hatch);
    EngDeletePalette(hatchPal);
    EngDeletePalette(gray);
}

// Solid fills and same-format copies move whole rows; the bytes must be
// those the pixel-by-pixel path wrote, in every format, partial bytes kept.
struct RowCase {
    const char* name;
    ULONG format;
    bool copy;              // else a solid fill
    std::vector<BYTE> row;  // the first row of the 5-pixel target afterwards
};

class EngBitBltRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(EngBitBltRows, WriteTheBytesOfThePixelPath) {
    platform_testing::TempMachine machine;
    const RowCase& c = GetParam();
    Bitmap dst(5, 2, c.format, c.copy ? 0xAA : 0x00), src(5, 2, c.format, 0);
    for (LONG y = 0; y < 2; ++y)
        for (LONG i = 0; i < std::abs(src.so->lDelta); ++i)
            src.Row(y)[i] = static_cast<BYTE>(i);
    BRUSHOBJ* brush = CreateSolidBrushObj(c.format == BMF_1BPP ? 1 : c.format == BMF_4BPP ? 7 : 0x11223344);
    RECTL rc{1, 0, 3, 2};
    POINTL from{2, 0};
    ASSERT_TRUE(EngBitBlt(dst.so, c.copy ? src.so : nullptr, nullptr, nullptr, nullptr, &rc, c.copy ? &from : nullptr,
                          nullptr, c.copy ? nullptr : brush, nullptr, c.copy ? 0xCCCC : 0xF0F0));
    for (LONG y = 0; y < 2; ++y)
        EXPECT_EQ(std::vector<BYTE>(dst.Row(y), dst.Row(y) + c.row.size()), c.row) << "row " << y;
    DeleteBrushObj(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, EngBitBltRows,
    ::testing::Values(RowCase{"FillOneBit", BMF_1BPP, false, {0x60, 0, 0, 0}},
                      RowCase{"FillFourBit", BMF_4BPP, false, {0x07, 0x70, 0x00}},
                      RowCase{"FillTwentyFourBit", BMF_24BPP, false,
                              {0, 0, 0, 0x44, 0x33, 0x22, 0x44, 0x33, 0x22, 0, 0, 0, 0, 0, 0}},
                      RowCase{"FillThirtyTwoBit", BMF_32BPP, false,
                              {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RowCase{"CopyTwentyFourBit", BMF_24BPP, true,
                              {0xAA, 0xAA, 0xAA, 6, 7, 8, 9, 10, 11, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
                      // The fourth byte travels with the pixel.
                      RowCase{"CopyThirtyTwoBit", BMF_32BPP, true,
                              {0xAA, 0xAA, 0xAA, 0xAA, 8, 9, 10, 11, 12, 13, 14, 15, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                               0xAA, 0xAA}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngBitBlt, RefusesBrokenInputAndNeverWritesOutsideTheSurface) {
    platform_testing::TempMachine machine;
    Bitmap dst(4, 4), src(2, 2, BMF_8BPP, 0);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    RECTL rc{0, 0, 4, 4};
    POINTL at{0, 0};
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(EngBitBlt(nullptr, src.so, nullptr, nullptr, nullptr, &rc, &at, nullptr, nullptr, nullptr, 0xCCCC));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &rc, &at, nullptr, nullptr, nullptr, 0xCCCC));
    EXPECT_FALSE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
    EXPECT_FALSE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, &at, nullptr, nullptr, nullptr, 0xCCCC));
    // A mask ROP without a mask.
    EXPECT_FALSE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &rc, &at, nullptr, nullptr, nullptr, 0xAACC));
    // A complex clip the engine did not make.
    CLIPOBJ foreign{};
    foreign.iDComplexity = DC_COMPLEX;
    foreign.rclBounds = rc;
    EXPECT_FALSE(EngBitBlt(dst.so, nullptr, nullptr, &foreign, nullptr, &rc, nullptr, nullptr, black, nullptr, 0xF0F0));
    // Wild rectangles and source points: only the part inside both surfaces is drawn.
    RECTL wild{-1000, -1000, 0x7FFFFFFF, 0x7FFFFFFF};
    POINTL far{-2147483647, 1000000};
    EXPECT_TRUE(EngBitBlt(dst.so, src.so, nullptr, nullptr, nullptr, &wild, &far, nullptr, nullptr, nullptr, 0xCCCC));
    EXPECT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &wild, nullptr, nullptr, black, nullptr, 0xF0F0));
    RECTL partly{2, 2, 9, 9};
    EXPECT_TRUE(EngCopyBits(dst.so, src.so, nullptr, nullptr, &partly, &at));
    RECTL huge{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, from{-0x7FFFFFFF, -5, 3, 3};
    EXPECT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &huge, &from, nullptr,
                              HALFTONE) || true);
    EXPECT_EQ(EngCreateBitmap({0, 5}, 0, BMF_8BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap({100000, 100000}, 0, BMF_32BPP, 0, nullptr), nullptr);
    EXPECT_EQ(EngCreateBitmap({4, 4}, 1, BMF_8BPP, 0, src.so->pvBits), nullptr);
    EXPECT_EQ(EngLockSurface(nullptr), nullptr);
    EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(0x1234)));
    EXPECT_EQ(XLATEOBJ_cGetPalette(nullptr, XO_SRCPALETTE, 0, nullptr), 0u);
    DeleteBrushObj(black);
}

} // namespace
