#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine_test_image.h"
#include "platform/gdi.h"
#include "platform/win_errors.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/temp_machine.h"

using engine_test::MatchesPicture;

namespace {

struct GrayDib {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
};

// A memory DC over a white 8-bit gray DIB section (top-down unless bottomUp).
struct GrayCanvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = nullptr;
    BYTE* bits = nullptr;
    LONG w, h;
    GrayCanvas(LONG width, LONG height, bool bottomUp = false) : w(width), h(height) {
        GrayDib bmi{};
        bmi.h = {sizeof(BITMAPINFOHEADER), w, bottomUp ? h : -h, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
        for (int i = 0; i < 256; ++i) bmi.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        void* p = nullptr;
        bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        SelectObject(dc, bmp);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~GrayCanvas() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // The surface as the engine sees it, for picture comparisons.
    SURFOBJ View() const {
        SURFOBJ so{};
        so.sizlBitmap = {w, h};
        so.lDelta = (w + 3) & ~3;
        so.pvScan0 = bits;
        return so;
    }
};

TEST(GdiShapes, RectangleEllipseAndLinesWithPensAndBrushes) {
    platform_testing::TempMachine machine;
    GrayCanvas c(8, 7);
    HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
    SelectObject(c.dc, gray);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    MoveToEx(c.dc, 0, 6, nullptr);
    ASSERT_TRUE(LineTo(c.dc, 7, 6));
    auto so = c.View();
    EXPECT_TRUE(MatchesPicture(&so, {"........", ".#####..", ".#ggg#..", ".#ggg#..", ".#####..", "........",
                                      "#######."},
                               {{'g', 128}}));
    DeleteObject(gray);
}

// A thin line takes its start pixel and leaves its end pixel, whichever way
// it runs and whether or not the layout is mirrored.
TEST(GdiShapes, LinesTakeTheirStartAndLeaveTheirEndEitherWay) {
    platform_testing::TempMachine machine;
    struct Case {
        POINT from, to;
        std::vector<POINT> pixels; // logical
    };
    const std::vector<Case> cases = {
        {{1, 2}, {6, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{6, 2}, {1, 2}, {{6, 2}, {5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        {{2, 1}, {2, 5}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {{2, 5}, {2, 1}, {{2, 5}, {2, 4}, {2, 3}, {2, 2}}},
        {{1, 1}, {5, 5}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {{5, 5}, {1, 1}, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
        {{6, 1}, {2, 5}, {{6, 1}, {5, 2}, {4, 3}, {3, 4}}},
    };
    for (DWORD layout : {DWORD{0}, DWORD{LAYOUT_RTL}})
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << " case " << (&k - cases.data()));
            GrayCanvas c(8, 7);
            SetLayout(c.dc, layout);
            SelectObject(c.dc, GetStockObject(BLACK_PEN));
            MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
            ASSERT_TRUE(LineTo(c.dc, k.to.x, k.to.y));
            std::vector<std::string> want(7, std::string(8, '.'));
            for (POINT p : k.pixels) want[p.y][layout ? 7 - p.x : p.x] = '#';
            auto so = c.View();
            EXPECT_TRUE(MatchesPicture(&so, want));
        }
}

TEST(GdiShapes, OriginsSaveAndRestoreAndRightToLeftLayout) {
    platform_testing::TempMachine machine;
    GrayCanvas c(6, 3);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    int saved = SaveDC(c.dc);
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    SetWindowOrgEx(c.dc, 1, 0, nullptr);
    RECT r{1, 0, 2, 1}; // device (2,1)-(3,2)
    FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_TRUE(RestoreDC(c.dc, saved));
    EXPECT_FALSE(RestoreDC(c.dc, saved)); // already restored
    SetLayout(c.dc, LAYOUT_RTL);
    RECT left{0, 0, 1, 1}; // mirrored to the last column
    FillRect(c.dc, &left, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    auto so = c.View();
    EXPECT_TRUE(MatchesPicture(&so, {".....#", "..#...", "......"}));
}

// A mirrored layout mirrors a copied picture over exactly the columns its
// rectangle mirrors to, as it does a filled one.
TEST(GdiBlit, AMirroredLayoutMirrorsAPictureInPlace) {
    platform_testing::TempMachine machine;
    GrayCanvas picture(3, 1), c(6, 1);
    picture.bits[0] = 0;   // black, gray, white
    picture.bits[1] = 128;
    SetLayout(c.dc, LAYOUT_RTL);
    ASSERT_TRUE(BitBlt(c.dc, 1, 0, 3, 1, picture.dc, 0, 0, SRCCOPY));
    auto so = c.View();
    EXPECT_TRUE(MatchesPicture(&so, {"...g#."}, {{'g', 128}}));

    // Between two mirrored DCs the reflections cancel: the same device
    // columns, and only they, are copied.
    GrayCanvas from(6, 1), to(6, 1);
    const BYTE device[6] = {0, 0, 0, 128, 64, 0};
    std::copy(std::begin(device), std::end(device), from.bits);
    SetLayout(from.dc, LAYOUT_RTL);
    SetLayout(to.dc, LAYOUT_RTL);
    ASSERT_TRUE(BitBlt(to.dc, 1, 0, 3, 1, from.dc, 1, 0, SRCCOPY));
    auto copied = to.View();
    EXPECT_TRUE(MatchesPicture(&copied, {"..#gd."}, {{'g', 128}, {'d', 64}}));
}

// A mirrored DC that keeps its pictures' orientation puts a picture at the
// same mirrored place, its columns in their own order; mirrored and
// stretched copies combine with what lies there (an icon's mask and
// colours) as plain ones do.
TEST(GdiBlit, PreservedOrientationAndCombiningMirroredOrStretchedCopies) {
    platform_testing::TempMachine machine;
    GrayCanvas picture(3, 1);
    picture.bits[0] = 0; // black, gray, white
    picture.bits[1] = 128;
    GrayCanvas kept(6, 1);
    const DWORD preserved = LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED;
    EXPECT_EQ(SetLayout(kept.dc, preserved), 0u);
    EXPECT_EQ(GetLayout(kept.dc), preserved);
    ASSERT_TRUE(BitBlt(kept.dc, 1, 0, 3, 1, picture.dc, 0, 0, SRCCOPY));
    auto so = kept.View();
    EXPECT_TRUE(MatchesPicture(&so, {"..#g.."}, {{'g', 128}}));

    const struct {
        DWORD layout;
        int x, width; // the target; the source is the 3 x 1 picture
        const char* expected;
    } cases[] = {
        {LAYOUT_RTL, 1, 3, "dddg#d"},       // mirrored into place
        {preserved, 1, 3, "dd#gdd"},        // in place, as drawn
        {0, 0, 6, "##ggdd"},                // stretched
        {LAYOUT_RTL, 0, 6, "ddgg##"},       // stretched and mirrored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        GrayCanvas under(6, 1);
        std::fill(under.bits, under.bits + 6, BYTE{200});
        SetLayout(under.dc, c.layout);
        ASSERT_TRUE(StretchBlt(under.dc, c.x, 0, c.width, 1, picture.dc, 0, 0, 3, 1, SRCAND));
        auto combined = under.View();
        EXPECT_TRUE(MatchesPicture(&combined, {c.expected}, {{'g', 128}, {'d', 200}}));
    }
    SetLastError(0);
    EXPECT_EQ(GetLayout(reinterpret_cast<HDC>(0x1234)), GDI_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GdiBrushes, HatchedAndPatternBrushes) {
    platform_testing::TempMachine machine;
    GrayCanvas c(8, 8), pat(2, 2);
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0));
    SetBkColor(c.dc, RGB(255, 255, 255));
    RECT all{0, 0, 8, 4};
    ASSERT_EQ(FillRect(c.dc, &all, hatch), 1);
    pat.bits[0] = 0; // 2 x 2 pattern with one black pixel
    HBRUSH pattern = CreatePatternBrush(pat.bmp);
    ASSERT_NE(pattern, nullptr);
    RECT lower{0, 4, 8, 8};
    ASSERT_EQ(FillRect(c.dc, &lower, pattern), 1);
    auto so = c.View();
    EXPECT_TRUE(MatchesPicture(&so, {"....#...", "....#...", "....#...", "....#...", "#.#.#.#.", "........",
                                      "#.#.#.#.", "........"}));
    DeleteObject(hatch);
    DeleteObject(pattern);
}

TEST(GdiBlit, StretchDIBitsFromBottomUpColourToGrayAndBitBltBetweenDCs) {
    platform_testing::TempMachine machine;
    GrayCanvas c(4, 4);
    // A 2 x 2 bottom-up 24-bit DIB: bottom row red, blue; top row white, black.
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[16] = {0, 0, 255, 255, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    auto so = c.View();
    EXPECT_TRUE(MatchesPicture(&so, {"..##", "..##", "rrbb", "rrbb"}, {{'r', 76}, {'b', 27}}));
    GrayCanvas d(2, 2);
    ASSERT_TRUE(BitBlt(d.dc, 0, 0, 2, 2, c.dc, 1, 1, SRCCOPY));
    EXPECT_EQ(d.bits[0], 255);
    EXPECT_EQ(d.bits[1], 0);
    EXPECT_EQ(d.bits[4], 76);
    ASSERT_TRUE(BitBlt(d.dc, 0, 0, 2, 2, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(d.bits[0], 0);
}

TEST(GdiText, KnownFontAtKnownSizeAndRotatedText) {
    platform_testing::TempMachine machine;
    GrayCanvas c(48, 48);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    SelectObject(c.dc, font);
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"HI", 2, &ext));
    EXPECT_EQ(ext.cx, 19);
    EXPECT_EQ(ext.cy, 22);
    SetBkMode(c.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutW(c.dc, 4, 2, u"HI", 2)); // top-left alignment: baseline at 2 + ascent 18
    auto ink = [&](RECTL area) {
        RECTL r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x)
                if (c.bits[y * 48 + x] == 0)
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
        return r;
    };
    RECTL r = ink({0, 0, 48, 24});
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.bottom, 20);
    // Escapement 900: the same text reads upwards, so its ink is tall and narrow.
    lf.lfEscapement = 900;
    HFONT up = CreateFontIndirectW(&lf);
    SelectObject(c.dc, up);
    SetTextAlign(c.dc, TA_BASELINE);
    ASSERT_TRUE(TextOutW(c.dc, 40, 46, u"HI", 2));
    RECTL v = ink({24, 24, 48, 48});
    EXPECT_GT(v.bottom - v.top, v.right - v.left);
    EXPECT_LE(v.right, 41);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(up);
}

// A font with Latin, Hebrew and Arabic letters of its own.
HFONT ScriptsFont(LONG height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    std::u16string face = u"DejaVu Sans";
    face.copy(lf.lfFaceName, face.size());
    return CreateFontIndirectW(&lf);
}

// The black pixels of a canvas from its leftmost inked column on, `width`
// columns wide (all rows).
std::vector<bool> InkFromLeft(const GrayCanvas& c, LONG width) {
    LONG left = c.w;
    for (LONG y = 0; y < c.h; ++y)
        for (LONG x = 0; x < c.w; ++x)
            if (c.bits[y * c.w + x] == 0) left = std::min(left, x);
    std::vector<bool> ink;
    for (LONG y = 0; y < c.h; ++y)
        for (LONG x = left; x < left + width; ++x) ink.push_back(x < c.w && c.bits[y * c.w + x] == 0);
    return ink;
}

LONG InkWidth(const GrayCanvas& c) {
    LONG left = c.w, right = -1;
    for (LONG y = 0; y < c.h; ++y)
        for (LONG x = 0; x < c.w; ++x)
            if (c.bits[y * c.w + x] == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// Which run of a Latin and Hebrew line stands left: the call's flag, the
// alignment's flag and DrawText's flag ask for right-to-left reading, a
// mirrored layout reverses the reading order asked for.
TEST(GdiText, ReadingOrderDecidesWhichRunStandsLeft) {
    platform_testing::TempMachine machine;
    HFONT font = ScriptsFont(-20);
    const std::u16string latin = u"abc", hebrew = u"\u05E9\u05DC\u05D5\u05DD", line = latin + u" " + hebrew;
    auto alone = [&](const std::u16string& text) {
        auto c = std::make_unique<GrayCanvas>(200, 30);
        SelectObject(c->dc, font);
        SetBkMode(c->dc, TRANSPARENT);
        TextOutW(c->dc, 10, 2, text.data(), static_cast<int>(text.size()));
        return c;
    };
    auto latinAlone = alone(latin), hebrewAlone = alone(hebrew);
    ASSERT_GT(InkWidth(*latinAlone), 0);
    ASSERT_GT(InkWidth(*hebrewAlone), 0);
    struct Case {
        DWORD layout;
        UINT options, align;
        bool drawText;
        bool latinLeft;
    };
    for (const Case& k : {Case{0, 0, 0, false, true}, Case{0, ETO_RTLREADING, 0, false, false},
                          Case{0, 0, TA_RTLREADING, false, false}, Case{LAYOUT_RTL, 0, 0, false, false},
                          Case{LAYOUT_RTL, ETO_RTLREADING, 0, false, true}, Case{0, 0, 0, true, true},
                          Case{0, DT_RTLREADING, 0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "layout " << k.layout << " options " << k.options << " align "
                                        << k.align << " drawText " << k.drawText);
        GrayCanvas c(200, 30);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetLayout(c.dc, k.layout);
        SetTextAlign(c.dc, k.align);
        if (k.drawText) {
            RECT r{10, 2, 190, 28};
            DrawTextW(c.dc, line.data(), static_cast<int>(line.size()), &r, k.options | DT_NOPREFIX);
        } else {
            ExtTextOutW(c.dc, 10, 2, k.options, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
        }
        EXPECT_EQ(InkFromLeft(c, InkWidth(*latinAlone)) == InkFromLeft(*latinAlone, InkWidth(*latinAlone)),
                  k.latinLeft);
        EXPECT_EQ(InkFromLeft(c, InkWidth(*hebrewAlone)) == InkFromLeft(*hebrewAlone, InkWidth(*hebrewAlone)),
                  !k.latinLeft);
    }
    DeleteObject(font);
}

// Text drawn into a memory DC made for a mirrored DC, and copied back into
// it, reads as it does drawn straight: the memory DC is mirrored too, so the
// copy turns nothing round. Only its place is mirrored.
TEST(GdiText, TextDrawnForAMirroredDCKeepsItsReadingOrder) {
    platform_testing::TempMachine machine;
    HFONT font = ScriptsFont(-20);
    const std::u16string word = u"Confidential";
    GrayCanvas plain(200, 30), window(200, 30);
    for (GrayCanvas* k : {&plain, &window}) {
        SelectObject(k->dc, font);
        SetBkMode(k->dc, TRANSPARENT);
    }
    TextOutW(plain.dc, 10, 2, word.data(), static_cast<int>(word.size()));
    SetLayout(window.dc, LAYOUT_RTL);
    HDC memory = CreateCompatibleDC(window.dc);
    EXPECT_EQ(SetLayout(memory, LAYOUT_RTL), static_cast<DWORD>(LAYOUT_RTL)) << "the memory DC is mirrored";
    HBITMAP canvas = CreateCompatibleBitmap(window.dc, 200, 30);
    HGDIOBJ old = SelectObject(memory, canvas);
    PatBlt(memory, 0, 0, 200, 30, WHITENESS);
    SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    ExtTextOutW(memory, 10, 2, ETO_RTLREADING, nullptr, word.data(), static_cast<UINT>(word.size()), nullptr);
    ASSERT_TRUE(BitBlt(window.dc, 0, 0, 200, 30, memory, 0, 0, SRCCOPY));
    const LONG width = InkWidth(plain);
    ASSERT_GT(width, 0);
    EXPECT_EQ(InkFromLeft(window, width), InkFromLeft(plain, width));
    // Its place is mirrored: it starts from the right edge.
    auto rightmostInk = [](const GrayCanvas& c) {
        LONG right = -1;
        for (LONG y = 0; y < c.h; ++y)
            for (LONG x = 0; x < c.w; ++x)
                if (c.bits[y * c.w + x] == 0) right = std::max(right, x);
        return right;
    };
    EXPECT_GT(rightmostInk(window), 200 - 20);
    EXPECT_LT(rightmostInk(plain), 200 - 40);
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    // Turned text turns the other way in a mirrored DC: the box its ink
    // fills is the mirror of the box it fills unmirrored.
    LOGFONTW turned{};
    turned.lfHeight = -20;
    turned.lfEscapement = turned.lfOrientation = 450;
    std::u16string face = u"DejaVu Sans";
    face.copy(turned.lfFaceName, face.size());
    HFONT rising = CreateFontIndirectW(&turned);
    GrayCanvas up(200, 200), mirrored(200, 200);
    for (GrayCanvas* k : {&up, &mirrored}) {
        SelectObject(k->dc, rising);
        SetBkMode(k->dc, TRANSPARENT);
    }
    SetLayout(mirrored.dc, LAYOUT_RTL);
    for (GrayCanvas* k : {&up, &mirrored})
        TextOutW(k->dc, 30, 150, word.data(), static_cast<int>(word.size()));
    auto inkBox = [](const GrayCanvas& c) {
        RECT box{c.w, c.h, -1, -1};
        for (LONG y = 0; y < c.h; ++y)
            for (LONG x = 0; x < c.w; ++x)
                if (c.bits[y * c.w + x] == 0)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        return box;
    };
    const RECT a = inkBox(up), b = inkBox(mirrored);
    ASSERT_GT(a.right - a.left, 50);
    EXPECT_NEAR(b.left, 199 - a.right, 3);
    EXPECT_NEAR(b.right, 199 - a.left, 3);
    EXPECT_NEAR(b.top, a.top, 3);
    EXPECT_NEAR(b.bottom, a.bottom, 3);
    DeleteObject(rising);
    // A memory DC made for no DC, or for an unmirrored one, is not mirrored.
    HDC screen = CreateCompatibleDC(plain.dc);
    EXPECT_EQ(SetLayout(screen, 0), 0u);
    DeleteDC(screen);
    DeleteObject(font);
}

// Words in the GUI font (message boxes, controls without a font of their
// own) show no hole inside on the screen: no letter's advance leaves two
// blank columns before the next letter, as "w" of an 11-pixel Arial
// stand-in did ("w erden").
TEST(GdiText, GuiFontWordsHaveNoHoles) {
    platform_testing::TempMachine machine;
    for (const std::u16string word : {u"werden", u"Two", u"wow", u"Envelope", u"sides"}) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        HWND label = CreateWindowExW(0, u"Static", word.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 120, 20, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(label, nullptr);
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(label, picture));
        DestroyWindow(label);
        std::vector<bool> inked(static_cast<std::size_t>(picture.width), false);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if ((picture.pixels[static_cast<std::size_t>(y * picture.width + x)] & 0xFF) < 160)
                    inked[static_cast<std::size_t>(x)] = true;
        const auto first = std::find(inked.begin(), inked.end(), true);
        const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
        ASSERT_LT(first, last);
        int blank = 0, widest = 0;
        for (auto it = first; it != last; ++it) {
            blank = *it ? 0 : blank + 1;
            widest = std::max(widest, blank);
        }
        EXPECT_LE(widest, 1);
    }
}

// A number inside a Hebrew or an Arabic line keeps its digits in order and
// stands left of the words read before it; measured as wide as it is drawn.
TEST(GdiText, NumbersInsideRightToLeftLinesAndMeasuringAsDrawn) {
    platform_testing::TempMachine machine;
    HFONT font = ScriptsFont(-20);
    for (const std::u16string line : {u"\u05E9\u05DC\u05D5\u05DD 123", u"\u0631\u0642\u0645 123"}) {
        GrayCanvas c(200, 30), digits(200, 30);
        for (GrayCanvas* k : {&c, &digits}) {
            SelectObject(k->dc, font);
            SetBkMode(k->dc, TRANSPARENT);
        }
        ExtTextOutW(c.dc, 10, 2, ETO_RTLREADING, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
        TextOutW(digits.dc, 10, 2, u"123", 3);
        EXPECT_EQ(InkFromLeft(c, InkWidth(digits)), InkFromLeft(digits, InkWidth(digits)));
        EXPECT_GT(InkWidth(c), InkWidth(digits) + 20);
        // The opaque box is the pen's travel; the extent must be the same.
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(c.dc, line.data(), static_cast<int>(line.size()), &size));
        GrayCanvas box(200, 30);
        SelectObject(box.dc, font);
        SetBkMode(box.dc, OPAQUE);
        SetBkColor(box.dc, RGB(128, 128, 128));
        ExtTextOutW(box.dc, 10, 2, ETO_RTLREADING, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
        LONG painted = 0;
        for (LONG x = 0; x < box.w; ++x) painted += box.bits[2 * box.w + x] != 255;
        EXPECT_EQ(painted, size.cx);
    }
    DeleteObject(font);
}

// Joined Arabic letters connect along the baseline: every column from the
// word's first ink to its last carries ink; kept apart by non-joiners the
// letters leave blank columns between them, and the joined word is narrower
// than its letters on their own.
TEST(GdiText, ArabicLettersJoinOnThePage) {
    platform_testing::TempMachine machine;
    HFONT font = ScriptsFont(-32);
    auto blankColumns = [&](const std::u16string& text, LONG& width) {
        GrayCanvas c(200, 50);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        TextOutW(c.dc, 10, 4, text.data(), static_cast<int>(text.size()));
        std::vector<bool> inked(c.w);
        for (LONG y = 0; y < c.h; ++y)
            for (LONG x = 0; x < c.w; ++x)
                if (c.bits[y * c.w + x] == 0) inked[x] = true;
        auto first = std::find(inked.begin(), inked.end(), true);
        auto last = std::find(inked.rbegin(), inked.rend(), true).base();
        width = static_cast<LONG>(last - first);
        return first < last ? std::count(first, last, false) : -1;
    };
    LONG joinedWidth = 0, apartWidth = 0;
    EXPECT_EQ(blankColumns(u"\u0633\u0633\u0633", joinedWidth), 0);
    EXPECT_GT(blankColumns(u"\u0633\u200C\u0633\u200C\u0633", apartWidth), 2);
    EXPECT_LT(joinedWidth, apartWidth);
    SIZE word{}, letter{};
    GrayCanvas c(10, 10);
    SelectObject(c.dc, font);
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"\u0633\u0633\u0633", 3, &word));
    ASSERT_TRUE(GetTextExtentPoint32W(c.dc, u"\u0633", 1, &letter));
    EXPECT_LT(word.cx, 3 * letter.cx);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

int CountFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    if (type == TRUETYPE_FONTTYPE) ++*reinterpret_cast<int*>(lParam);
    return 1;
}

TEST(GdiText, ProcessEndsCleanlyAfterDrawingWithTheDefaultFont) {
    platform_testing::TempMachine machine;
    // The child realises the stock font and leaves the DC to the process end,
    // where every static is torn down; a fault there fails its exit code.
    EXPECT_EXIT(
        {
            GrayCanvas c(64, 32);
            TextOutW(c.dc, 2, 2, u"Hi", 2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

int CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    reinterpret_cast<std::vector<std::u16string>*>(lParam)->push_back(lf->lfFaceName);
    return 1;
}

// The screen's DC (GetDC of no window) lists the families as any DC does,
// Windows' three core faces among them under their own names, in order.
TEST(GdiText, EnumeratesFamiliesAndWindowsFaceNames) {
    platform_testing::TempMachine machine;
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    std::vector<std::u16string> all;
    EnumFontFamiliesW(dc, nullptr, CollectFamily, reinterpret_cast<LPARAM>(&all));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char16_t* face : {u"Arial", u"Courier New", u"Times New Roman", u"DejaVu Sans"})
        EXPECT_EQ(std::count(all.begin(), all.end(), face), 1) << std::string(face, face + 5);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    dc = CreateCompatibleDC(nullptr);
    int n = 0;
    EnumFontFamiliesW(dc, u"Arial", CountFamily, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(n, 1);
    n = 0;
    EnumFontFamiliesW(dc, u"Times New Roman", CountFamily, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(n, 1);
    n = 0;
    EnumFontFamiliesW(dc, u"No Such Face", CountFamily, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(n, 0);
    n = 0;
    EnumFontFamiliesW(dc, nullptr, CountFamily, reinterpret_cast<LPARAM>(&n));
    EXPECT_GE(n, 2);
    DeleteDC(dc);
}

TEST(GdiDc, SelectObjectAnswersTheHandleItReplacesAndMemoryDcsShareTheStockBitmap) {
    platform_testing::TempMachine machine;
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    GrayDib bmi{};
    bmi.h = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(a, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ first = SelectObject(a, bmp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SelectObject(b, bmp), nullptr) << "a bitmap lives in one DC";
    EXPECT_EQ(SelectObject(b, first), first) << "both DCs started on the one stock bitmap";
    EXPECT_EQ(SelectObject(a, first), bmp);

    HPEN one = CreatePen(PS_SOLID, 1, 0), two = CreatePen(PS_SOLID, 2, 0);
    EXPECT_EQ(SelectObject(a, one), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(a, two), one);
    EXPECT_EQ(SelectObject(a, one), two);
    // A handle deleted while selected is no longer answered.
    SelectObject(a, two);
    EXPECT_TRUE(DeleteObject(one));
    EXPECT_TRUE(DeleteObject(two));
    EXPECT_EQ(SelectObject(a, GetStockObject(BLACK_PEN)), nullptr);

    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_TRUE(DeleteObject(first)) << "stock objects are never deleted";
    HDC c = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(c, bmp), first);
    EXPECT_EQ(SelectObject(c, first), bmp);
    DeleteDC(c);
    EXPECT_TRUE(DeleteObject(bmp));
}

TEST(GdiDc, DeviceCapsGradientsAndBadHandles) {
    platform_testing::TempMachine machine;
    GrayCanvas c(4, 2);
    EXPECT_EQ(GetDeviceCaps(c.dc, HORZRES), 4);
    EXPECT_EQ(GetDeviceCaps(c.dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(c.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc, TECHNOLOGY), DT_RASDISPLAY);
    TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 2, 0xFF00, 0xFF00, 0xFF00, 0}};
    GRADIENT_RECT gr{0, 1};
    ASSERT_TRUE(GradientFill(c.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(c.bits[3], 191);

    SetLastError(0xdeadbeef);
    HDC bogus = reinterpret_cast<HDC>(0x77);
    EXPECT_FALSE(Rectangle(bogus, 0, 0, 1, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetDeviceCaps(bogus, HORZRES), 0);
    EXPECT_FALSE(TextOutW(c.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(Polygon(c.dc, nullptr, 3));
    EXPECT_EQ(SelectObject(c.dc, nullptr), nullptr);
    EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(c.dc, nullptr, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    BITMAPINFO bad{};
    bad.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(CreateDIBSection(c.dc, &bad, DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 1, 1, 0, 0, 1, 1, nullptr, &bad, DIB_RGB_COLORS, SRCCOPY), 0);
    // The selected bitmap cannot be deleted while its DC holds it.
    EXPECT_FALSE(DeleteObject(c.bmp));
    // Drawing far outside the bitmap changes nothing and breaks nothing.
    EXPECT_TRUE(PatBlt(c.dc, -2000000000, -5, 2147483647, 2147483647, BLACKNESS));
    EXPECT_TRUE(Ellipse(c.dc, 100000, 100000, 100010, 100010));
}

} // namespace

// A font describes itself with the size protocol; other objects do not.
TEST(GdiObjects, AFontGivesBackItsLogicalFont) {
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfUnderline = 1;
    const std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof back - 1, &back), 0);
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfUnderline, 1);
    EXPECT_EQ(std::u16string(back.lfFaceName), face);
    HBRUSH brush = CreateSolidBrush(0);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetObjectW(brush, sizeof back, &back), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DeleteObject(brush);
    DeleteObject(font);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetObjectW(font, sizeof back, &back), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
