// What each kind of text box lets through when typed into or pasted.
#include "phone_book/input_filters.h"

#include <gtest/gtest.h>

namespace {

std::u16string TypeInto(int filter, std::u16string_view keys) {
    std::u16string box;
    for (char16_t c : keys)
        if (IsTypedCharAllowed(filter, c, box.empty()) && c >= u' ')
            box.push_back(c);
    return box;
}

TEST(InputFilters, TypingTable) {
    const struct {
        int filter;
        std::u16string keys, kept;
    } cases[] = {
        {kNumberFilter, u"12a#", u"12#"},
        {kNumberFilter, u"+1 (22) 3-4*", u"+1223-4*"},
        {kNameFilter, u" Ann", u"Ann"},   // a leading blank is dropped
        {kNameFilter, u"A b&c'd@e.f/g,h", u"A b&c'd@e.f/g,h"},
        {kNameFilter, u"Mü中x", u"Mx"},
        {kSearchFilter, u" ab c", u" ab c"},
        {kSearchFilter, u"中é", u""},
        {kNoFilter, u"中 é", u"中 é"},
        {128, u"中", u"中"}, // any other kind takes everything
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeInto(c.filter, c.keys), c.kept) << c.filter;
}

TEST(InputFilters, ControlCodes) {
    for (int filter : {kNumberFilter, kNameFilter, kSearchFilter}) {
        EXPECT_TRUE(IsTypedCharAllowed(filter, kBackspace, false));
        EXPECT_TRUE(IsTypedCharAllowed(filter, kCtrlC, false));
        EXPECT_FALSE(IsTypedCharAllowed(filter, 24, false)); // Ctrl+X
        EXPECT_FALSE(IsTypedCharAllowed(filter, 26, false)); // Ctrl+Z
        EXPECT_FALSE(IsTypedCharAllowed(filter, 127, false));
    }
    EXPECT_FALSE(IsTypedCharAllowed(kNameFilter, u' ', true));
    EXPECT_TRUE(IsTypedCharAllowed(kNameFilter, u' ', false));
}

TEST(InputFilters, PasteTable) {
    EXPECT_EQ(FilterPastedText(kNumberFilter, u"+1 (22) 3-4"), u"+1223-4");
    // A leading blank survives a paste into a name box; the ü does not.
    EXPECT_EQ(FilterPastedText(kNameFilter, u" Müller & Co."), u" Mller & Co.");
    EXPECT_EQ(FilterPastedText(kSearchFilter, u"a\tb\r\nc"), u"abc");
    EXPECT_EQ(FilterPastedText(kNameFilter, u"中文"), u"");
    EXPECT_EQ(FilterPastedText(kNoFilter, u"中 文"), u"中 文");
}

} // namespace
