// The text rules of number and name fields, and the missing-text form.
#include <gtest/gtest.h>

#include "model/res_string.h"
#include "pages/framework/field_text.h"

using namespace page_text;

// U+3000 counts as space like ASCII space, but only at the ends; inner spaces stay, and HasSpace
// finds either kind.
TEST(FieldText, TrimRemovesBothKindsOfSpaceAtTheEndsOnly) {
    EXPECT_EQ(Trim(u"  12 \u3000"), u"12");
    EXPECT_EQ(Trim(u"\u3000 \u3000"), u"");
    EXPECT_EQ(Trim(u" 1 2 "), u"1 2");
    EXPECT_TRUE(HasSpace(u"1\u30002"));
}

TEST(FieldText, IntegerAndDecimalForms) {
    struct Case {
        const char16_t* text;
        bool integer;
        bool integerWithNegatives;
        bool decimal;
        int digitsAfter;
    };
    // "5." counts as decimal and ".5" does not. "12,3" fails with the point separator.
    // DigitsAfterSeparator still answers 3 for "1.2.3", which is not decimal.
    const Case cases[] = {
        {u"123", true, true, true, 0},  {u"-5", false, true, false, 0},   {u"-", false, false, false, 0},
        {u"12.34", false, false, true, 2}, {u".5", false, false, false, 0}, {u"1.2.3", false, false, false, 3},
        {u"12,3", false, false, false, 0}, {u"5.", false, false, true, 0},  {u"", false, false, false, 0},
        {u"1a", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(IsIntegerText(c.text, false), c.integer);
        EXPECT_EQ(IsIntegerText(c.text, true), c.integerWithNegatives);
        EXPECT_EQ(IsDecimalText(c.text), c.decimal);
        EXPECT_EQ(DigitsAfterSeparator(c.text), c.digitsAfter);
    }
    // An overflowing number is clamped to the largest int instead of wrapping.
    EXPECT_EQ(ParseInt(u"99999999999"), 2147483647);
    EXPECT_EQ(ParseInt(u"-42"), -42);
    // FixedText pads to the given number of decimals.
    EXPECT_EQ(FixedText(14.0, 2), u"14.00");
}

TEST(FieldText, ForbiddenNameCharacters) {
    // Slashes, dots and asterisks are dropped wherever they appear, so a name made only of them
    // becomes empty; spaces are kept.
    EXPECT_EQ(StripForbiddenNameChars(u"a/b.c"), u"abc");
    EXPECT_EQ(StripForbiddenNameChars(u"..Report.."), u"Report");
    EXPECT_EQ(StripForbiddenNameChars(u"***"), u"");
    EXPECT_EQ(StripForbiddenNameChars(u"Plain name"), u"Plain name");
    EXPECT_FALSE(IsValidName(u"a.b"));
    EXPECT_FALSE(IsValidName(u"x\"y"));
    EXPECT_TRUE(IsValidName(u"Office A4"));
}

TEST(FieldText, AMissingStringShowsItsId) {
    WCHAR buffer[32] = {};
    // Without a library the id form is written and its 16 characters are returned; a buffer of 8
    // cannot hold it, so 0 comes back and the buffer is left empty.
    EXPECT_EQ(LoadResString(nullptr, 5005, buffer, 32), 16);
    EXPECT_EQ(std::u16string(buffer), u"id:5005 missing!");
    // Too small for the form: nothing is stored.
    EXPECT_EQ(LoadResString(nullptr, 5005, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}
