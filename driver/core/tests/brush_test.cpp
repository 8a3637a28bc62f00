// Realised brushes: the device pattern bytes for hatches, pattern brushes at
// the build's resolution, and the gray dither of coloured brushes.
#include <gtest/gtest.h>

#include "brush_support.h"
#include "devmode_fixture.h"
#include "draw/brush_tables.h"
#include "platform_testing/temp_machine.h"

using brushes::Brush;
using brushes::PatternBit;

namespace {

struct BrushDc {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;
    BrushDc() { EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make()))); }
    ~BrushDc() { gdistandin::Disable(dc); }
};

std::uint32_t Row(RBRUSH* rb, int y) {
    const BYTE* p = DevicePatternRow(rb, y);
    return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

constexpr std::array<BYTE, 8> kChecker{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

} // namespace

TEST(RealizeBrush, EveryStandardHatchFromItsTable) {
    BrushDc t;
    for (ULONG hatch = 0; hatch < HS_DDI_MAX; ++hatch) {
        SCOPED_TRACE(hatch);
        Brush b = Brush::Hatch(t.dc, hatch);
        RBRUSH* rb = b.Realized();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(rb->kind, 2u);
        EXPECT_EQ(rb->hatch, hatch);
        EXPECT_EQ(rb->patternWidth, 32);
        EXPECT_EQ(rb->patternHeight, 32);
        for (int y = 0; y < 32; ++y) {
            std::uint32_t half = kStandardHatches[hatch][y % 16];
            EXPECT_EQ(Row(rb, y), (half << 16) | half) << "row " << y;
        }
    }
    // The horizontal hatch is black on rows 8 and 24 only.
    Brush h = Brush::Hatch(t.dc, 0);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(Row(h.Realized(), y), y == 8 || y == 24 ? 0u : 0xFFFFFFFFu) << y;
    }
    // The two odd rows stay as the device prints them.
    EXPECT_EQ(kStandardHatches[2][13], 0xFBFB);
    EXPECT_EQ(kStandardHatches[3][1], 0xFDFD);
}

TEST(RealizeBrush, CheckerboardBlockSizeFollowsTheResolution) {
    BrushDc t;
    Brush b = Brush::Pattern(t.dc, kChecker);
    RBRUSH* rb = b.Realized();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->width, 8);
    EXPECT_EQ(rb->height, 8);
    EXPECT_EQ(rb->format, static_cast<DWORD>(BMF_1BPP));
    EXPECT_EQ(rb->rowBytes, 4);
    EXPECT_EQ(RbrushSource(rb)[4], 0x55); // the source copy, row bytes apart
    const int block = t.dc.pdev()->dd.xDpi == 600 ? 2 : 4;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int expected = ((x / block) + (y / block)) % 2 == 0 ? 1 : 0;
            ASSERT_EQ(PatternBit(rb, x, y), expected) << x << "," << y;
        }
    }
}

TEST(RealizeBrush, TwoColourPaletteIsDitheredWithItsGrays) {
    BrushDc t;
    // Red for clear bits, blue for set bits: grays 76 and 27.
    Brush coloured = Brush::Pattern(t.dc, {0, 0, 0, 0, 0, 0, 0, 0xFF}, RGB(255, 0, 0), RGB(0, 0, 255));
    RBRUSH* rb = coloured.Realized();
    ASSERT_NE(rb, nullptr);
    const int block = t.dc.pdev()->dd.xDpi == 600 ? 2 : 4;
    for (int y = 0; y < 32; ++y) {
        const bool blueRow = (y / block) % 8 == 7;
        const int gray = blueRow ? 27 : 76;
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(PatternBit(rb, x, y), gray >= kBrushDither[y % 16][x % 16] ? 1 : 0) << x << "," << y;
        }
    }
}

TEST(RealizeBrush, ShortOrMaskedPatternsAreLeftToTheEngine) {
    BrushDc t;
    Brush shortPattern = Brush::Pattern(t.dc, kChecker, RGB(0, 0, 0), RGB(255, 255, 255), 4);
    EXPECT_FALSE(DrvRealizeBrush(shortPattern.obj(), t.dc.surface, EngLockSurface(t.dc.surface->hsurf), nullptr,
                                 nullptr, HS_DDI_MAX));
    Brush b = Brush::Pattern(t.dc, kChecker);
    SURFOBJ* someSurface = t.dc.pdev()->psoBitmap;
    EXPECT_FALSE(DrvRealizeBrush(b.obj(), t.dc.surface, nullptr, nullptr, nullptr, HS_DDI_MAX));
    EXPECT_FALSE(DrvRealizeBrush(b.obj(), t.dc.surface, someSurface, someSurface, nullptr, HS_DDI_MAX));
    EXPECT_EQ(shortPattern.Realized(), nullptr);
}
