// Complex text in string objects: Arabic shaped into joined forms and
// ligatures, mixed-direction lines in visual order, measured as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_image.h"
#include "platform_testing/temp_machine.h"

using namespace engine_test;
using namespace platform::engine;

namespace {

class TextLayoutTest : public ::testing::Test {
  protected:
    TextLayoutTest() {
        LOGFONTW lf{};
        lf.lfHeight = -24;
        std::u16string face = u"DejaVu Sans"; // has Latin, Hebrew and Arabic
        face.copy(lf.lfFaceName, face.size());
        font_ = CreateFontObj(lf);
    }
    ~TextLayoutTest() override { DeleteFontObj(font_); }

    // The glyphs of a line, left to right as placed.
    std::vector<GLYPHPOS> Glyphs(const std::u16string& text, bool rightToLeft = false,
                                 const INT* dx = nullptr) {
        STROBJ* str =
            CreateStrObj(font_, text.data(), static_cast<ULONG>(text.size()), {10, 40}, dx, rightToLeft);
        EXPECT_NE(str, nullptr);
        std::vector<GLYPHPOS> out(str->pgp, str->pgp + str->cGlyphs);
        DeleteStrObj(str);
        return out;
    }
    // The glyph a single character has on its own.
    HGLYPH GlyphOf(char16_t c) { return Glyphs(std::u16string(1, c)).at(0).hg; }
    LONG Width(const std::u16string& text) {
        SIZE size{};
        EXPECT_TRUE(TextExtent(font_, text.data(), static_cast<ULONG>(text.size()), size));
        return size.cx;
    }

    platform_testing::TempMachine machine_;
    FONTOBJ* font_ = nullptr;
};

// Letters that join take their contextual forms: other glyphs than on their
// own, narrower together than apart; lam and alef make one ligature; a
// non-joiner between letters keeps them apart.
TEST_F(TextLayoutTest, ArabicLettersJoinAndLamAlefIsOneGlyph) {
    ASSERT_NE(font_, nullptr);
    const std::u16string beh3 = u"\u0628\u0628\u0628";
    std::vector<GLYPHPOS> joined = Glyphs(beh3);
    ASSERT_EQ(joined.size(), 3u);
    const HGLYPH isolated = GlyphOf(u'\u0628');
    for (const GLYPHPOS& g : joined)
        EXPECT_NE(g.hg, isolated);
    EXPECT_LT(Width(beh3), 3 * Width(u"\u0628"));
    // Kept apart by non-joiners, each letter stands in its isolated form.
    for (const GLYPHPOS& g : Glyphs(u"\u0628\u200C\u0628\u200C\u0628")) {
        if (g.hg != Glyphs(u"\u200C").at(0).hg) {
            EXPECT_EQ(g.hg, isolated);
        }
    }
    std::vector<GLYPHPOS> lamAlef = Glyphs(u"\u0644\u0627");
    ASSERT_EQ(lamAlef.size(), 1u);
    EXPECT_NE(lamAlef[0].hg, GlyphOf(u'\u0644'));
    EXPECT_NE(lamAlef[0].hg, GlyphOf(u'\u0627'));
}

// Visual order: right-to-left letters reversed, numbers and Latin words
// inside them left to right, the paragraph's direction deciding where
// neutrals and the runs around them stand.
TEST_F(TextLayoutTest, MixedLinesComeOutInVisualOrder) {
    ASSERT_NE(font_, nullptr);
    struct Case {
        std::u16string text;
        bool rightToLeft;
        std::u16string visual; // the characters whose glyphs stand left to right
    };
    const std::u16string shalom = u"\u05E9\u05DC\u05D5\u05DD", reversed = u"\u05DD\u05D5\u05DC\u05E9";
    const std::vector<Case> cases = {
        {u"abc " + shalom, false, u"abc " + reversed},
        {u"abc " + shalom, true, reversed + u" abc"},
        {shalom + u" 123", false, u"123 " + reversed},
        {shalom + u" 123", true, u"123 " + reversed},
        {u"(" + shalom + u")", true, u"(" + reversed + u")"}, // brackets mirrored: same shapes outside
        {u"abc!", true, u"!abc"},
        {u"abc!", false, u"abc!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
        std::vector<GLYPHPOS> glyphs = Glyphs(c.text, c.rightToLeft);
        ASSERT_EQ(glyphs.size(), c.visual.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(glyphs[i].hg, GlyphOf(c.visual[i])) << i;
            if (i) {
                EXPECT_GT(glyphs[i].ptl.x, glyphs[i - 1].ptl.x) << i;
            }
        }
        EXPECT_EQ(glyphs[0].ptl.x, 10);
    }
}

// An Arabic line with a number: the number's digits keep their order and
// stand left of the words read before them.
TEST_F(TextLayoutTest, NumberInsideArabicReadsLeftToRight) {
    ASSERT_NE(font_, nullptr);
    // "number 42 here" in a right-to-left paragraph.
    std::vector<GLYPHPOS> glyphs = Glyphs(u"\u0631\u0642\u0645 42 \u0647\u0646\u0627", true);
    ASSERT_EQ(glyphs.size(), 10u);
    // From the left: "here" (3 letters), space, 4, 2, space, "number".
    EXPECT_EQ(glyphs[4].hg, GlyphOf(u'4'));
    EXPECT_EQ(glyphs[5].hg, GlyphOf(u'2'));
}

// Measuring equals drawing: the pen travels the measured width, with or
// without advances given per character; advances given cover a ligature's
// characters together.
TEST_F(TextLayoutTest, ExtentIsThePensTravel) {
    ASSERT_NE(font_, nullptr);
    const std::u16string text = u"\u0633\u0644\u0627\u0645 12";
    STROBJ* str = CreateStrObj(font_, text.data(), static_cast<ULONG>(text.size()), {10, 40}, nullptr, true);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(str->rclBkGround.right - str->rclBkGround.left, Width(text));
    DeleteStrObj(str);
    std::vector<INT> dx(text.size(), 10);
    str = CreateStrObj(font_, text.data(), static_cast<ULONG>(text.size()), {10, 40}, dx.data(), true);
    ASSERT_NE(str, nullptr);
    EXPECT_EQ(str->rclBkGround.right - str->rclBkGround.left, 10 * static_cast<LONG>(text.size()));
    DeleteStrObj(str);
}

} // namespace
