// The drawing hooks land on the page buffer through the engine; the pattern
// fast path, the stroke clip widening and the copy result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush_support.h"
#include "devmode_fixture.h"
#include "platform_testing/temp_machine.h"

using namespace platform::engine;
using brushes::Brush;

namespace {

struct DrawDc {
    platform_testing::TempMachine machine;
    gdistandin::DeviceContext dc;
    DrawHooks hooks;
    DrawDc() {
        EXPECT_TRUE(gdistandin::Enable(dc, testdm::Bytes(testdm::Make())));
        hooks = HooksForSurface(dc.surface);
    }
    ~DrawDc() { gdistandin::Disable(dc); }
    std::vector<BYTE> Page() const {
        return std::vector<BYTE>(dc.pdev()->pGDIImage, dc.pdev()->pGDIImage + dc.pdev()->imageBytes);
    }
    void Clear() { std::fill_n(dc.pdev()->pGDIImage, dc.pdev()->imageBytes, BYTE{255}); }
};

POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }

PATHOBJ* Box(LONG l, LONG t, LONG r, LONG b) {
    PATHOBJ* p = EngCreatePath();
    PATHOBJ_bMoveTo(p, Fix(l, t));
    POINTFIX rest[3] = {Fix(r, t), Fix(r, b), Fix(l, b)};
    PATHOBJ_bPolyLineTo(p, rest, 3);
    PATHOBJ_bCloseFigure(p);
    return p;
}

CLIPOBJ TrivialClip(const RECTL& r) {
    CLIPOBJ clip{};
    clip.iDComplexity = DC_TRIVIAL;
    clip.rclBounds = r;
    return clip;
}

} // namespace

TEST(DrawHooks, EveryHookIsTheDriversAndDrawsOnThePage) {
    DrawDc d;
    EXPECT_EQ(d.hooks.lineTo, &DrvLineTo);
    EXPECT_EQ(d.hooks.bitBlt, &DrvBitBlt);
    EXPECT_EQ(d.hooks.textOut, &DrvTextOut);
    EXPECT_EQ(d.hooks.copyBits, &DrvCopyBits);
    BRUSHOBJ* black = CreateSolidBrushObj(0);

    ASSERT_TRUE(d.hooks.lineTo(d.dc.surface, nullptr, black, 2, 2, 20, 2, nullptr, 0x0D0D));
    EXPECT_EQ(d.dc.Pixel(10, 2), 0u);
    EXPECT_EQ(d.dc.Pixel(10, 3), 255u);

    RECTL rect{30, 5, 40, 15};
    CLIPOBJ* band = CreateRegionClip({{0, 44, 64, 46}});
    ASSERT_TRUE(d.hooks.paint(d.dc.surface, band, black, nullptr, 0x0D0D));
    EXPECT_EQ(d.dc.Pixel(60, 45), 0u);
    EXPECT_EQ(d.dc.Pixel(60, 43), 255u);
    EngDeleteClip(band);
    ASSERT_TRUE(d.hooks.bitBlt(d.dc.surface, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, black,
                               nullptr, 0x0000));
    EXPECT_EQ(d.dc.Pixel(30, 5), 0u);
    EXPECT_EQ(d.dc.Pixel(39, 14), 0u);
    EXPECT_EQ(d.dc.Pixel(40, 14), 255u);

    PATHOBJ* tri = Box(2, 20, 12, 30);
    ASSERT_TRUE(d.hooks.fillPath(d.dc.surface, tri, nullptr, black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
    EXPECT_EQ(d.dc.Pixel(6, 25), 0u);
    EngDeletePath(tri);

    // An image: a 4 x 4 gray source copied to (50, 30).
    HBITMAP src = EngCreateBitmap({4, 4}, 4, BMF_8BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(src));
    std::fill_n(static_cast<BYTE*>(so->pvBits), 16, BYTE{100});
    RECTL dst{50, 30, 54, 34};
    POINTL zero{0, 0};
    ASSERT_TRUE(d.hooks.copyBits(d.dc.surface, so, nullptr, nullptr, &dst, &zero));
    EXPECT_EQ(d.dc.Pixel(51, 31), 100u);
    RECTL stretched{40, 36, 48, 44};
    RECTL whole{0, 0, 4, 4};
    ASSERT_TRUE(d.hooks.stretchBlt(d.dc.surface, so, nullptr, nullptr, nullptr, nullptr, nullptr, &stretched, &whole,
                                   nullptr, 3));
    EXPECT_EQ(d.dc.Pixel(47, 43), 100u);
    EngDeleteSurface(reinterpret_cast<HSURF>(src));
    DeleteBrushObj(black);
}

TEST(DrawHooks, TextLandsWithSimulatedBoldDropped) {
    DrawDc d;
    LOGFONTW lf{};
    lf.lfHeight = -20;
    std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    FONTOBJ* font = CreateFontObj(lf);
    ASSERT_NE(font, nullptr);
    font->flFontType |= FO_SIM_BOLD | FO_DBCS_FONT;
    STROBJ* str = CreateStrObj(font, u"HI", 2, {5, 30}, nullptr);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    ASSERT_TRUE(d.hooks.textOut(d.dc.surface, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(font->flFontType & (FO_SIM_BOLD | FO_DBCS_FONT), 0u);
    int dark = 0;
    for (LONG y = 10; y < 32; ++y) {
        for (LONG x = 5; x < 30; ++x) {
            dark += d.dc.Pixel(x, y) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    DeleteBrushObj(black);
    DeleteStrObj(str);
    DeleteFontObj(font);
}

TEST(DrawHooks, PatternCopyFastPathOnlyForAPlainRectangle) {
    DrawDc d;
    Brush checker = Brush::Pattern(d.dc, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    RECTL rect{8, 8, 40, 40};
    CLIPOBJ trivial = TrivialClip(rect);
    POINTL org{0, 0};
    ASSERT_TRUE(DrvBitBlt(d.dc.surface, nullptr, nullptr, &trivial, nullptr, &rect, nullptr, nullptr, checker.obj(),
                          &org, 0xF0F0));
    // The fast path paints the tile enlarged to the device pattern: 4 x 4 blocks.
    EXPECT_EQ(d.dc.Pixel(8, 8), 255u);
    EXPECT_EQ(d.dc.Pixel(11, 11), 255u);
    EXPECT_EQ(d.dc.Pixel(12, 8), 0u);
    EXPECT_EQ(d.dc.Pixel(8, 12), 0u);
    EXPECT_EQ(d.dc.Pixel(7, 8), 255u);
    EXPECT_EQ(d.dc.Pixel(40, 8), 255u); // right of the rectangle: untouched

    // The same request with a rectangle clip goes to the engine: one pixel per bit.
    d.Clear();
    CLIPOBJ* rectClip = CreateRegionClip({rect});
    ASSERT_TRUE(DrvBitBlt(d.dc.surface, nullptr, nullptr, rectClip, nullptr, &rect, nullptr, nullptr, checker.obj(),
                          &org, 0xF0F0));
    EXPECT_NE(d.dc.Pixel(8, 8), d.dc.Pixel(9, 8));

    // A uniform pattern gives the same page both ways.
    Brush solid = Brush::Pattern(d.dc, {0, 0, 0, 0, 0, 0, 0, 0});
    d.Clear();
    ASSERT_TRUE(DrvBitBlt(d.dc.surface, nullptr, nullptr, &trivial, nullptr, &rect, nullptr, nullptr, solid.obj(), &org,
                          0xF0F0));
    std::vector<BYTE> fast = d.Page();
    d.Clear();
    ASSERT_TRUE(DrvBitBlt(d.dc.surface, nullptr, nullptr, rectClip, nullptr, &rect, nullptr, nullptr, solid.obj(), &org,
                          0xF0F0));
    EXPECT_EQ(d.Page(), fast);
    EngDeleteClip(rectClip);
}

TEST(DrawHooks, FastPathTargetIsClampedToThePage) {
    DrawDc d;
    Brush solid = Brush::Pattern(d.dc, {0, 0, 0, 0, 0, 0, 0, 0});
    RECTL outside{-10, 40, 200, 300};
    CLIPOBJ trivial = TrivialClip(outside);
    ASSERT_TRUE(DrvBitBlt(d.dc.surface, nullptr, nullptr, &trivial, nullptr, &outside, nullptr, nullptr, solid.obj(),
                          nullptr, 0xF0F0));
    EXPECT_EQ(d.dc.Pixel(0, 40), 0u);
    EXPECT_EQ(d.dc.Pixel(63, 47), 0u);
    EXPECT_EQ(d.dc.Pixel(63, 39), 255u);
}

TEST(DrawHooks, StrokeOnAnExactClipDrawsRightAndBottomEdges) {
    DrawDc d;
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    LINEATTRS la{};
    PATHOBJ* box = Box(10, 10, 20, 20);
    CLIPOBJ* exact = CreateRegionClip({{10, 10, 20, 20}});
    ASSERT_TRUE(DrvStrokePath(d.dc.surface, box, exact, nullptr, black, nullptr, &la, 0x0D0D));
    EXPECT_EQ(d.dc.Pixel(20, 15), 0u);
    EXPECT_EQ(d.dc.Pixel(15, 20), 0u);
    EXPECT_EQ(d.dc.Pixel(10, 15), 0u);
    EXPECT_EQ(exact->rclBounds.right, 20); // the caller's clip is untouched
    // A clip that does not fit the path is used as it is.
    d.Clear();
    CLIPOBJ* other = CreateRegionClip({{12, 10, 20, 20}});
    ASSERT_TRUE(DrvStrokePath(d.dc.surface, box, other, nullptr, black, nullptr, &la, 0x0D0D));
    EXPECT_EQ(d.dc.Pixel(20, 15), 255u);
    EngDeleteClip(other);
    EngDeleteClip(exact);
    EngDeletePath(box);
    DeleteBrushObj(black);
}

TEST(DrawHooks, CopyBitsAnswersWhatTheEngineAnswered) {
    DrawDc d;
    // A destination of no driver: the engine's refusal is the answer.
    HBITMAP bmp = EngCreateBitmap({4, 4}, 4, BMF_8BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bmp));
    RECTL r{0, 0, 4, 4};
    EXPECT_FALSE(DrvCopyBits(so, nullptr, nullptr, nullptr, &r, nullptr));
    EngDeleteSurface(reinterpret_cast<HSURF>(bmp));
    // A refused device record fails every hook.
    d.dc.pdev()->beginId = 0;
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    EXPECT_FALSE(DrvLineTo(d.dc.surface, nullptr, black, 0, 0, 5, 5, nullptr, 0x0D0D));
    EXPECT_FALSE(DrvPaint(d.dc.surface, nullptr, black, nullptr, 0x0D0D));
    d.dc.pdev()->beginId = kPdevBeginId;
    DeleteBrushObj(black);
    EXPECT_EQ(DrvDitherColor(nullptr, 0, 0, nullptr), static_cast<ULONG>(DCR_HALFTONE));
    EXPECT_EQ(DrvGetGlyphMode(nullptr, nullptr), static_cast<ULONG>(FO_GLYPHBITS));
}
