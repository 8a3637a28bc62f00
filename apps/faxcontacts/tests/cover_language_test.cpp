// The cover page's languages, dates and page sizes.
#include <gtest/gtest.h>

#include "cover/cover_language.h"
#include "cover/cover_page_size.h"

namespace {

// Only exact words are recognised; anything else, including an empty word or a different case,
// gives language 5, whose To label is the English one.
TEST(CoverLanguage, WordsMapToTheirLabels) {
    const struct {
        std::u16string_view word;
        int language;
        std::u16string_view to;
    } cases[] = {
        {u"Simplified_Chinese", 1, u"收件人:"},
        {u"German", 3, u"Empfänger:"},
        {u"Japanese", 10, u"受信者:"},
        {u"Hebrew", 12, u"נמען:"},
        {u"Arabic", 13, u"المرسل اليه:"},
        {u"Portuguese", 14, u"Para:"},
        // Words without cover labels of their own get English, not Chinese.
        {u"Swedish", 5, u"To:"},
        {u"Norwegian", 5, u"To:"},
        {u"", 5, u"To:"},
        {u"german", 5, u"To:"}, // exact comparison
    };
    for (const auto& c : cases) {
        int language = CoverLanguageFromWord(c.word);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(CoverLabel(language, CoverLine::To), c.to);
    }
}

// Language numbers outside 1 to 14 and a line kind outside the enum give an empty label instead of
// reading past the tables; only 12 and 13 count as right to left.
TEST(CoverLanguage, LabelsOfEachLineAndOutOfRangeNumbers) {
    EXPECT_EQ(CoverLabel(5, CoverLine::Title), u"Fax");
    EXPECT_EQ(CoverLabel(5, CoverLine::From), u"From:");
    EXPECT_EQ(CoverLabel(5, CoverLine::Subject), u"Subject:");
    EXPECT_EQ(CoverLabel(5, CoverLine::Date), u"Date:");
    EXPECT_EQ(CoverLabel(5, CoverLine::Note), u"Note:");
    EXPECT_EQ(CoverLabel(1, CoverLine::Title), u"传真");
    EXPECT_EQ(CoverLabel(14, CoverLine::Note), u"Nota:");
    for (int bad : {0, 15, -1, 1 << 30})
        EXPECT_TRUE(CoverLabel(bad, CoverLine::To).empty()) << bad;
    EXPECT_TRUE(CoverLabel(5, static_cast<CoverLine>(7)).empty());
    EXPECT_TRUE(IsRightToLeftCover(12));
    EXPECT_TRUE(IsRightToLeftCover(13));
    EXPECT_FALSE(IsRightToLeftCover(5));
}

TEST(CoverLanguage, DateTextsByLanguage) {
    // SYSTEMTIME runs year, month, day of week, day, so the day is the fourth field, and a swapped
    // month and day would show as 05 against 03 in the texts below.
    const SYSTEMTIME date{2024, 3, 2, 5, 0, 0, 0, 0}; // 5 March 2024
    const struct {
        int language;
        std::u16string_view text;
    } cases[] = {
        {1, u"2024/03/05"},  {2, u"2024/03/05"},  {10, u"2024/03/05"}, {11, u"2024/03/05"},
        {3, u"05.03.2024"},  {4, u"05.03.2024"},  {6, u"05.03.2024"},  {5, u"03/05/2024"},
        {7, u"05/03/2024"},  {8, u"05/03/2024"},  {9, u"05/03/2024"},  {12, u"05/03/2024"},
        {13, u"05/03/2024"}, {14, u"05/03/2024"},
    };
    // Four layouts appear: year first for 1, 2, 10 and 11, dotted day first for 3, 4 and 6, month
    // first for 5 only, and slashed day first for the rest.
    for (const auto& c : cases)
        EXPECT_EQ(FormatCoverDate(c.language, date), std::u16string(c.text)) << c.language;
    // Numbers outside 1 to 14 give no date text at all.
    EXPECT_FALSE(FormatCoverDate(0, date));
    EXPECT_FALSE(FormatCoverDate(15, date));
}

// Every cover language has an entry, Japanese among them, so no choice in
// the dialog can change the labels behind the user's back.
TEST(CoverLanguage, LanguageBoxHasEveryLanguageOnce) {
    auto entries = CoverLanguageEntries();
    // There are 14 entries, one per language; each entry's nameId is 179 plus its language, so
    // German, 3, has 182.
    ASSERT_EQ(entries.size(), 14u);
    for (int language = 1; language <= 14; ++language) {
        int index = CoverLanguageEntryIndex(language);
        EXPECT_EQ(entries[static_cast<std::size_t>(index)].language, language);
        EXPECT_EQ(entries[static_cast<std::size_t>(index)].nameId, 179u + static_cast<unsigned>(language));
    }
    EXPECT_EQ(entries[CoverLanguageEntryIndex(kCoverJapanese)].dateFormat, u"yyyy/MM/dd");
    EXPECT_EQ(entries[CoverLanguageEntryIndex(kCoverEnglish)].dateFormat, u"MM/dd/yyyy");
    EXPECT_EQ(entries[CoverLanguageEntryIndex(3)].dateFormat, u"dd.MM.yyyy");
    // An unknown language maps to index 0 rather than to an invalid index.
    EXPECT_EQ(CoverLanguageEntryIndex(0), 0);
    EXPECT_EQ(CoverLanguageEntryIndex(99), 0);
}

// All twelve page sizes (the cover file is width x height bytes) and the
// clamping of indexes the fax driver would also take as 0.
TEST(CoverPageSize, TwelveSizesAndClampedIndexes) {
    // Rows are paper 0 to 2 and columns resolution 0 to 3; each value is width times height.
    const long long bytes[3][4] = {
        {4040064, 4040064, 4040064, 9090144},
        {3801600, 3801600, 3801600, 8553600},
        {4838400, 4838400, 4838400, 10886400},
    };
    for (int paper = 0; paper < 3; ++paper) {
        for (int res = 0; res < 4; ++res) {
            CoverPageMetrics m = GetCoverPageMetrics(res, paper);
            EXPECT_EQ(static_cast<long long>(m.width) * m.height, bytes[paper][res]) << paper << " " << res;
            // Resolutions 0 to 2 are 1728 wide and 3 is 2592, so paper 0 at resolution 0 has
            // 4040064 / 1728 = 2338 rows and at resolution 3 has 9090144 / 2592 = 3507.
            EXPECT_EQ(m.width, res == 3 ? 2592 : 1728);
        }
    }
    CoverPageMetrics a4 = GetCoverPageMetrics(0, 0);
    EXPECT_EQ(a4.height, 2338);
    // Out-of-range resolution and paper are both clamped to 0, giving the 1728 by 2338 page; -1
    // and 3 give the same size.
    CoverPageMetrics clamped = GetCoverPageMetrics(7, -2);
    EXPECT_EQ(clamped.resolution, 0);
    EXPECT_EQ(clamped.paper, 0);
    EXPECT_EQ(clamped.height, 2338);
    EXPECT_EQ(GetCoverPageMetrics(-1, 3).width * GetCoverPageMetrics(-1, 3).height, 4040064);

    // Layout metrics by resolution.
    const struct {
        // titleX and titleY share one value; resolutions 1 and 2 have the same layout, and
        // resolution 3 is larger throughout.
        int res, title, gap, margin, bottom, indent, titleFont, bodyFont;
    } metrics[] = {
        {0, 60, 5, 60, 60, 20, 72, 48},
        {1, 100, 10, 60, 100, 20, 72, 48},
        {2, 100, 10, 60, 100, 20, 72, 48},
        {3, 150, 15, 80, 150, 25, 110, 65},
    };
    for (const auto& c : metrics) {
        CoverPageMetrics m = GetCoverPageMetrics(c.res, 1);
        EXPECT_EQ(m.titleX, c.title);
        EXPECT_EQ(m.titleY, c.title);
        EXPECT_EQ(m.lineGap, c.gap);
        EXPECT_EQ(m.margin, c.margin);
        EXPECT_EQ(m.bottomMargin, c.bottom);
        EXPECT_EQ(m.indent, c.indent);
        EXPECT_EQ(m.titleFontHeight, c.titleFont);
        EXPECT_EQ(m.bodyFontHeight, c.bodyFont);
    }
}

} // namespace
