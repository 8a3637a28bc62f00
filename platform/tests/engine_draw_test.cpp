/*
 * Tests of the drawing engine: filling and stroking paths, text output with font linking, gradient
 * and alpha fills, brush realisation through a recording driver, and path enumeration with refusal
 * of bad input. Each test first builds a TempMachine, then draws into small 8-bit Bitmaps from
 * engine_test_image.h and checks pixels against text pictures or by scanning for black ink. Every
 * engine object a test creates (path, brush, font, string object, palette, surface) is deleted by
 * that test before it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine_test_image.h"
#include "platform/win_errors.h"
#include "platform_testing/recording_driver.h"
#include "platform_testing/temp_machine.h"

using namespace engine_test;
using namespace platform::engine;
namespace rd = platform_testing::recording_driver;

namespace {

// Scales whole pixels by 16 into path coordinates, so pixel 6 becomes 96, the xRight the fill test
// expects from its bounds.
POINTFIX Fix(LONG x, LONG y) { return {x * 16, y * 16}; }

// The list must hold at least one point, because the first one is read as the start without a
// check; each further point adds one straight edge.
PATHOBJ* Polygon(std::initializer_list<POINTL> pts) {
    PATHOBJ* p = EngCreatePath();
    auto it = pts.begin();
    PATHOBJ_bMoveTo(p, Fix(it->x, it->y));
    for (++it; it != pts.end(); ++it) {
        POINTFIX f = Fix(it->x, it->y);
        PATHOBJ_bPolyLineTo(p, &f, 1);
    }
    // Closing adds the edge back to the first point, so a triangle needs only its three corners.
    PATHOBJ_bCloseFigure(p);
    return p;
}

TEST(EngFillPath, FillsAPolygonWithoutAntiAliasing) {
    platform_testing::TempMachine machine;
    Bitmap dst(7, 6);
    PATHOBJ* tri = Polygon({{1, 1}, {6, 1}, {1, 6}});
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    // 0x0D0D puts R2_COPYPEN (13) in both mix bytes, so covered pixels take the brush colour; the
    // alternate fill rule decides inside and outside.
    ASSERT_TRUE(EngFillPath(dst.so, tri, nullptr, black, nullptr, 0x0D0D, FP_ALTERNATEMODE));
    // Pixels whose centres lie on the slanted edge count as inside.
    EXPECT_TRUE(MatchesPicture(dst.so, {".......", ".#####.", ".####..", ".###...", ".##....", ".#....."}));
    // Bounds come back in the same units: left 16 is pixel 1, right 96 is pixel 6.
    RECTFX b;
    PATHOBJ_vGetBounds(tri, &b);
    EXPECT_EQ(b.xLeft, 16);
    EXPECT_EQ(b.xRight, 96);
    EngDeletePath(tri);
    DeleteBrushObj(black);
}

TEST(EngStrokePath, StrokesOnePixelLinesThroughPixelCentres) {
    platform_testing::TempMachine machine;
    Bitmap dst(8, 6);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    // The picture shows this line inks columns 1 to 5 of row 1, so the end point itself is left
    // undrawn; the vertical line below likewise inks rows 3 and 4 but not 5.
    ASSERT_TRUE(EngLineTo(dst.so, nullptr, black, 1, 1, 6, 1, nullptr, 0x0D0D));
    ASSERT_TRUE(EngLineTo(dst.so, nullptr, black, 1, 3, 1, 5, nullptr, 0x0D0D));
    // Closed, so all four sides are stroked: rows 3 and 5 over columns 3 to 6, with only columns 3
    // and 6 in row 4.
    PATHOBJ* box = Polygon({{3, 3}, {6, 3}, {6, 5}, {3, 5}});
    LINEATTRS la{};
    ASSERT_TRUE(EngStrokePath(dst.so, box, nullptr, nullptr, black, nullptr, &la, 0x0D0D));
    EXPECT_TRUE(MatchesPicture(dst.so, {"........", ".#####..", "........", ".#.####.", ".#.#..#.", "...####."}));
    // R2_NOT inverts what the line covers.
    ASSERT_TRUE(EngLineTo(dst.so, nullptr, black, 0, 1, 8, 1, nullptr, R2_NOT | (R2_NOT << 8)));
    EXPECT_EQ(dst.At(0, 1), 0);
    EXPECT_EQ(dst.At(2, 1), 255);
    EngDeletePath(box);
    DeleteBrushObj(black);
}

TEST(EngTextOut, DrawsAKnownFontAtAKnownSizeInAKnownBox) {
    platform_testing::TempMachine machine;
    LOGFONTW lf{};
    // A negative height asks for the em size, not the cell height.
    lf.lfHeight = -20; // 20-pixel em
    std::u16string face = u"Arial";
    // The zeroed LOGFONTW already ends the name, since copy writes no terminator.
    face.copy(lf.lfFaceName, face.size());
    FONTOBJ* font = CreateFontObj(lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FontFamilyName(font), u"Liberation Sans");
    FontMetrics m{};
    ASSERT_TRUE(GetFontMetrics(font, m));
    EXPECT_EQ(m.ascent, 18);
    EXPECT_EQ(m.descent, 4);
    SIZE ext{};
    ASSERT_TRUE(TextExtent(font, u"HI", 2, ext));
    EXPECT_EQ(ext.cx, 19);

    Bitmap dst(40, 30);
    // The origin is the baseline point: ascent 18 above row 20 gives the background top 2, descent
    // 4 gives bottom 24.
    STROBJ* str = CreateStrObj(font, u"HI", 2, {5, 20}, nullptr);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    ASSERT_TRUE(EngTextOut(dst.so, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
    // The ink: capitals stand on the baseline (row 19 is the last inked row).
    RECTL ink{40, 30, -1, -1};
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 40; ++x)
            if (dst.At(x, y) == 0) ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                                          std::max(ink.bottom, y + 1)};
    // Ink spans columns 7 to 21 while the pen goes from 5 to 5 + 19 = 24, leaving two pixels of
    // side bearing at each end.
    EXPECT_EQ(ink.left, 7);
    EXPECT_EQ(ink.top, 6);
    EXPECT_EQ(ink.right, 22);
    EXPECT_EQ(ink.bottom, 20);
    EXPECT_EQ(str->rclBkGround.top, 2);
    EXPECT_EQ(str->rclBkGround.bottom, 24);
    DeleteStrObj(str);
    DeleteFontObj(font);
    DeleteBrushObj(black);
}

// Characters the selected face lacks come from an installed face that has
// them, in drawing and in measuring alike; a character no face has keeps the
// missing-glyph box. Bold and italic requests link too.
TEST(EngTextOut, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
    platform_testing::TempMachine machine;
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    // pixels keeps the whole image for comparison, count the black pixels, and box their bounds,
    // starting inverted.
    struct Ink {
        std::vector<BYTE> pixels;
        LONG count = 0;
        RECTL box{1000, 1000, -1, -1};
    };
    // Each call draws on a fresh white 120x40 page at origin (10, 30); glyph positions are copied
    // out before the string object that owns them is deleted.
    auto draw = [&](FONTOBJ* font, const std::u16string& text, std::vector<GLYPHPOS>* pos = nullptr) {
        Bitmap dst(120, 40);
        STROBJ* str = CreateStrObj(font, text.data(), static_cast<ULONG>(text.size()), {10, 30}, nullptr);
        EXPECT_TRUE(EngTextOut(dst.so, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
        if (pos) pos->assign(str->pgp, str->pgp + str->cGlyphs);
        DeleteStrObj(str);
        Ink ink;
        for (LONG y = 0; y < 40; ++y)
            for (LONG x = 0; x < 120; ++x) {
                ink.pixels.push_back(dst.At(x, y));
                if (dst.At(x, y) != 0) continue;
                ++ink.count;
                ink.box = {std::min(ink.box.left, x), std::min(ink.box.top, y), std::max(ink.box.right, x + 1),
                           std::max(ink.box.bottom, y + 1)};
            }
        return ink;
    };
    // All four weight and italic combinations must link to the same result.
    for (LONG weight : {FW_NORMAL, FW_BOLD})
        for (BYTE italic : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "weight " << weight << " italic " << int(italic));
            LOGFONTW lf{};
            lf.lfHeight = -20;
            lf.lfWeight = weight;
            lf.lfItalic = italic;
            std::u16string face = u"Arial";
            face.copy(lf.lfFaceName, face.size());
            FONTOBJ* font = CreateFontObj(lf);
            ASSERT_NE(font, nullptr);
            // U+0378 is assigned to nothing, so no face has it.
            const Ink box = draw(font, u"\u0378"), han = draw(font, u"\u4E2D"), other = draw(font, u"\u6587");
            // The unassigned character still draws the missing-glyph box, and the two Han
            // characters differ from it and from each other, so real glyphs were found.
            EXPECT_GT(box.count, 0);
            EXPECT_NE(han.pixels, box.pixels);
            EXPECT_NE(other.pixels, box.pixels);
            EXPECT_NE(han.pixels, other.pixels);
            EXPECT_GT(han.count, box.count); // four strokes and a box's outline: more ink than an empty box
            // Measured as drawn: the extent ends where the next character starts.
            SIZE one{}, three{};
            ASSERT_TRUE(TextExtent(font, u"\u4E2D", 1, one));
            ASSERT_TRUE(TextExtent(font, u"A\u4E2DB", 3, three));
            // For a 20-pixel em a full-width character is expected between 17 and 22 pixels wide.
            EXPECT_GE(one.cx, 17);
            EXPECT_LE(one.cx, 22);
            EXPECT_GE(han.box.left, 10);
            // One extra pixel is allowed past the measured advance for ink that spills over it.
            EXPECT_LE(han.box.right, 10 + one.cx + 1);
            std::vector<GLYPHPOS> pos;
            draw(font, u"A\u4E2DB", &pos);
            ASSERT_EQ(pos.size(), 3u);
            SIZE a{}, b{};
            ASSERT_TRUE(TextExtent(font, u"A", 1, a));
            ASSERT_TRUE(TextExtent(font, u"B", 1, b));
            // Each pen position equals the extents of what came before it, and the three-character
            // extent is the sum of the single ones, so measuring and drawing agree.
            EXPECT_EQ(pos[1].ptl.x - 10, a.cx);
            EXPECT_EQ(pos[2].ptl.x - pos[1].ptl.x, one.cx);
            EXPECT_EQ(three.cx, a.cx + one.cx + b.cx);
            DeleteFontObj(font);
        }
    // Turned text turns the linked face's glyphs too: "one" (a single
    // horizontal stroke) a quarter turn round stands upright.
    for (LONG escapement : {0, 900}) {
        SCOPED_TRACE(testing::Message() << "escapement " << escapement);
        LOGFONTW lf{};
        lf.lfHeight = -20;
        // Escapement is in tenths of a degree, so 900 is a quarter turn.
        lf.lfEscapement = escapement;
        std::u16string face = u"Arial";
        face.copy(lf.lfFaceName, face.size());
        FONTOBJ* font = CreateFontObj(lf);
        ASSERT_NE(font, nullptr);
        const Ink one = draw(font, u"\u4E00");
        ASSERT_GT(one.count, 0);
        // The single stroke is at least three times longer than it is thick, horizontally unturned
        // and vertically turned.
        const LONG wide = one.box.right - one.box.left, high = one.box.bottom - one.box.top;
        if (escapement == 0)
            EXPECT_GT(wide, 3 * high);
        else
            EXPECT_GT(high, 3 * wide);
        DeleteFontObj(font);
    }
    DeleteBrushObj(black);
}

// Black text copied in place must equal black text masked in through the
// general mix path (destination AND black), on any background, at every
// alignment of the glyphs' bits to the page's bytes.
TEST(EngTextOut, CopiedGlyphsEqualTheGeneralMixOnAnyBackground) {
    platform_testing::TempMachine machine;
    LOGFONTW lf{};
    lf.lfHeight = -23;
    std::u16string face = u"DejaVu Sans";
    face.copy(lf.lfFaceName, face.size());
    FONTOBJ* font = CreateFontObj(lf);
    ASSERT_NE(font, nullptr);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    // The fixed seed makes the random background the same on every run.
    std::mt19937 random(5);
    // Nine start columns cover every offset of the glyph bits within a byte.
    for (LONG x0 = 0; x0 < 9; ++x0) {
        Bitmap copied(120, 40), masked(120, 40);
        for (LONG y = 0; y < 40; ++y)
            for (LONG x = 0; x < 120; ++x) copied.Row(y)[x] = masked.Row(y)[x] = static_cast<BYTE>(random() | 1);
        for (Bitmap* b : {&copied, &masked}) {
            STROBJ* str = CreateStrObj(font, u"Wim#@g", 6, {x0, 28}, nullptr);
            // R2_MASKPEN ANDs the destination with the black pen, giving 0 wherever a glyph
            // covers, which is what the copy path must match.
            const MIX mix = b == &copied ? 0x0D0D : R2_MASKPEN | (R2_MASKPEN << 8);
            ASSERT_TRUE(EngTextOut(b->so, str, font, nullptr, nullptr, nullptr, black, nullptr, nullptr, mix));
            DeleteStrObj(str);
        }
        size_t inked = 0;
        for (LONG y = 0; y < 40; ++y) {
            ASSERT_TRUE(std::equal(copied.Row(y), copied.Row(y) + 120, masked.Row(y))) << "row " << y << " at " << x0;
            inked += std::count(copied.Row(y), copied.Row(y) + 120, 0);
        }
        // At least 200 ink pixels, so two empty drawings cannot pass as equal.
        EXPECT_GT(inked, 200u);
    }
    DeleteFontObj(font);
    DeleteBrushObj(black);
}

TEST(EngGradientFill, ShadesRectanglesAlongTheirAxis) {
    platform_testing::TempMachine machine;
    Bitmap dst(4, 2);
    // Channels are 16-bit, so 0xFF00 is 255; row 1 shading from 0 to 255 over four pixels gives i
    // times 255 over 4, truncated: 0, 63, 127, 191.
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    ASSERT_TRUE(EngGradientFill(dst.so, nullptr, nullptr, v, 2, &r, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(std::vector<BYTE>(dst.Row(1), dst.Row(1) + 4), (std::vector<BYTE>{0, 63, 127, 191}));
    // Vertex index 7 is beyond the two vertices given, so the fill is refused.
    GRADIENT_RECT bad{0, 7};
    EXPECT_FALSE(EngGradientFill(dst.so, nullptr, nullptr, v, 2, &bad, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
}

TEST(EngAlphaBlend, BlendsPremultipliedSourcesOverTheGrayPage) {
    platform_testing::TempMachine machine;
    Bitmap dst(2, 1, BMF_8BPP, 200), src(2, 1, BMF_32BPP, 0);
    // Pixel 0: black at half coverage; pixel 1: fully transparent.
    src.Row(0)[3] = 128;
    RECTL rc{0, 0, 2, 1};
    // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own alpha only.
    BLENDOBJ blend{{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}};
    ASSERT_TRUE(EngAlphaBlend(dst.so, src.so, nullptr, nullptr, &rc, &rc, &blend));
    // The page keeps 127/255 of its gray, rounded: (25400 + 127) / 255 = 100.
    EXPECT_EQ(dst.At(0, 0), (200 * 127 + 127) / 255);
    EXPECT_EQ(dst.At(1, 0), 200);
}

TEST(RecordingDriver, BrushRealisationGoesThroughTheDriversHook) {
    platform_testing::TempMachine machine;
    rd::Reset({{16, 16}});
    rd::Enabled dev;
    ASSERT_TRUE(rd::Enable(dev));
    DrawHooks hooks = HooksForSurface(dev.surface);
    // The driver hooks blitting, so the hook table holds its function rather than the engine's.
    EXPECT_NE(hooks.bitBlt, EngBitBlt);
    EXPECT_EQ(SurfaceHooks(dev.surface->hsurf) & HOOK_BITBLT, static_cast<FLONG>(HOOK_BITBLT));

    HSURF hatch = CreateHatchSurface(HS_HORIZONTAL);
    ULONG colors[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    HPALETTE hatchPal = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    // Maps the hatch's two entries, black then white, into the device surface's palette.
    XLATEOBJ* xlo = CreateXlate(BMF_1BPP, hatchPal, BMF_8BPP, SurfacePalette(dev.surface));
    BRUSHOBJ* brush = CreatePatternBrushObj(dev.surface, hatch, xlo, HS_HORIZONTAL, false);
    void* rbrush = BRUSHOBJ_pvGetRbrush(brush);
    ASSERT_NE(rbrush, nullptr);
    // The recording driver's realised brush begins with the hatch style it was given.
    EXPECT_EQ(*static_cast<ULONG*>(rbrush), static_cast<ULONG>(HS_HORIZONTAL));
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), rbrush); // realised once

    // Drawing through the hook lands on the driver's page buffer.
    RECTL rc{0, 0, 8, 8};
    POINTL org{0, 0};
    // Rop 0xF0F0 paints the pattern into the target rectangle with no source.
    ASSERT_TRUE(hooks.bitBlt(dev.surface, nullptr, nullptr, nullptr, nullptr, &rc, nullptr, nullptr, brush, &org,
                             0xF0F0));
    EXPECT_EQ(dev.pdev->psoBitmap->iBitmapFormat, static_cast<ULONG>(BMF_8BPP));
    // Row 4 holds the horizontal hatch line in black, row 3 stays white.
    EXPECT_EQ(static_cast<BYTE*>(dev.pdev->psoBitmap->pvScan0)[4 * dev.pdev->psoBitmap->lDelta], 0);
    EXPECT_EQ(static_cast<BYTE*>(dev.pdev->psoBitmap->pvScan0)[3 * dev.pdev->psoBitmap->lDelta], 255);
    // DrvRealizeBrush appears once, confirming the second pvGetRbrush call reused the realisation.
    EXPECT_EQ(rd::CallNames(), (std::vector<std::string>{"DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV",
                                                         "DrvEnableSurface", "DrvRealizeBrush", "DrvBitBlt"}));
    EXPECT_EQ(rd::Calls().back(), "DrvBitBlt(rop4=0xF0F0, trg=(0,0,8,8), src=null, clip=null)");
    EXPECT_FALSE(EngCheckAbort(dev.surface));
    SetDeviceAbort(dev.hdev, true);
    EXPECT_TRUE(EngCheckAbort(dev.surface));
    DeleteBrushObj(brush);
    DeleteXlate(xlo);
    EngDeletePalette(hatchPal);
    EngDeleteSurface(hatch);
    rd::Disable(dev);
}

TEST(EnginePaths, EnumerateFiguresAndRefuseBrokenInput) {
    platform_testing::TempMachine machine;
    PATHOBJ* p = Polygon({{0, 0}, {4, 0}, {4, 4}});
    POINTFIX curve[3] = {Fix(5, 5), Fix(6, 6), Fix(7, 7)};
    // Three points make one curve, so a count of 2 is refused and the path is left as it was.
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(p, curve, 2)); // not a whole curve
    PATHOBJ_bMoveTo(p, Fix(10, 10));
    EXPECT_TRUE(PATHOBJ_bPolyBezierTo(p, curve, 3));
    PATHOBJ_vEnumStart(p);
    PATHDATA pd;
    EXPECT_TRUE(PATHOBJ_bEnum(p, &pd));
    // The first record is the whole closed triangle: three points flagged as both start and end of
    // its subpath.
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EXPECT_EQ(pd.count, 3u);
    // bEnum returns false for the last record but still fills it: the curve's start point plus its
    // three points.
    EXPECT_FALSE(PATHOBJ_bEnum(p, &pd));
    EXPECT_EQ(pd.flags & PD_BEZIERS, static_cast<FLONG>(PD_BEZIERS));
    EXPECT_EQ(pd.count, 4u);
    Bitmap dst(4, 4);
    BRUSHOBJ* black = CreateSolidBrushObj(0);
    // A missing path, brush or string object makes the call fail instead of drawing.
    EXPECT_FALSE(EngFillPath(dst.so, nullptr, nullptr, black, nullptr, 0x0D0D, 0));
    EXPECT_FALSE(EngFillPath(dst.so, p, nullptr, nullptr, nullptr, 0x0D0D, 0));
    EXPECT_FALSE(EngTextOut(dst.so, nullptr, nullptr, nullptr, nullptr, nullptr, black, nullptr, nullptr, 0x0D0D));
    // Far outside the surface: nothing drawn, nothing broken.
    EXPECT_TRUE(EngLineTo(dst.so, nullptr, black, -2000000000, 5, 2000000000, 5, nullptr, 0x0D0D));
    EngDeletePath(p);
    DeleteBrushObj(black);
}

} // namespace
