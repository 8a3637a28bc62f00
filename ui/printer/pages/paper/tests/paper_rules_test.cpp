// The Paper page's rules: manual feed, two-sided printing, feed direction,
// the lists, the custom paper texts and the tips.
#include <gtest/gtest.h>

#include <vector>

#include "devmode/devmode_rules.h"
#include "model/listed_values.h"
#include "pages/paper/paper_rules.h"

namespace {

TEST(PaperRules, PapersAndMediaDecideFeedAndDuplex) {
    struct Case {
        int paper;
        int media;
        bool manualOnly;
        bool oneSidedOnly;
        bool forcesManual;
        bool duplexAvailable;
        bool feedSelectable;
    };
    const Case cases[] = {
        {9, 1, false, false, false, true, false},    // A4 on plain paper
        {11, 1, false, false, false, true, true},    // A5: the only paper fed turned
        {27, 1, true, true, true, false, false},     // DL envelope
        {43, 1, true, true, true, false, false},     // postcard
        {270, 1, true, true, true, false, false},
        {34, 1, false, true, false, false, false},   // B5 envelope: every envelope is one-sided
        {271, 1, false, true, false, false, false},
        {276, 1, false, true, false, false, false},  // an envelope of the driver's own sizes
        {277, 1, false, false, false, true, false},  // a driver paper that is not an envelope
        {9, 259, false, false, true, false, false},  // any medium but plain forces manual feed
        {9, 263, false, false, true, false, false},
        {288, 1, false, true, false, false, false},  // the first 21 custom papers are one-sided only
        {308, 1, false, true, false, false, false},
        {309, 1, false, false, false, true, false},
        {351, 1, false, false, false, true, false},
        {352, 1, false, false, false, true, false},  // past the custom ids
        {287, 1, false, false, false, true, false},
        {-288, 1, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.paper << " media " << c.media);
        EXPECT_EQ(IsManualOnlyPaper(c.paper), c.manualOnly);
        EXPECT_EQ(devmode::IsOneSidedPaper(c.paper), c.oneSidedOnly);
        EXPECT_EQ(ForcesManualFeed(c.paper, c.media), c.forcesManual);
        EXPECT_EQ(DuplexAvailable(c.paper, c.media), c.duplexAvailable);
        EXPECT_EQ(FeedDirectionSelectable(c.paper), c.feedSelectable);
    }
}

TEST(PaperRules, MediaThatATwoSidedJobRefuses) {
    for (int media : {261, 286, 259, 289, 2}) {
        EXPECT_TRUE(RefusesDuplex(media)) << media;
    }
    for (int media : {1, 263, 0, -1}) {
        EXPECT_FALSE(RefusesDuplex(media)) << media;
    }
}

TEST(PaperRules, SourcesAndLocalePaper) {
    std::vector<int> trays;
    std::vector<int> bins;
    for (const ListedSource& e : ListedSources()) {
        trays.push_back(e.tray);
        bins.push_back(e.bin);
    }
    EXPECT_EQ(trays, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(bins, (std::vector<int>{7, 4, 1}));
    EXPECT_EQ(ListedSources()[1].nameId, 4018u);
    EXPECT_EQ(LocaleDefaultPaper(true), 9);
    EXPECT_EQ(LocaleDefaultPaper(false), 1);
}

TEST(PaperRules, ListPositionsAreBoundsChecked) {
    const std::vector<CustomPaper> custom = {MakeCustomPaper(3000, 4000, u"Card", 290, PaperUnit::Millimetres),
                                             MakeCustomPaper(3000, 4000, u"Tag", 288, PaperUnit::Millimetres)};
    const int cases[][2] = {{1, 0},     {9, 1},   {11, 8},  {280, 27}, {290, 28}, {288, 29},
                            {289, -1},  {-1, -1}, {-32768, -1}, {0, -1}, {1024, -1}, {70000, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PaperListPosition(c[0], custom), c[1]) << c[0];
    }
}

TEST(PaperRules, CustomPaperTexts) {
    struct Case {
        CustomPaper paper;
        bool comma;
        std::u16string text;
    };
    const Case cases[] = {
        {MakeCustomPaper(4961, 7016, u"Form", 288, PaperUnit::Millimetres), false, u"Form(210.0 × 297.0 mm)"},
        {MakeCustomPaper(4961, 7016, u"Form", 288, PaperUnit::Millimetres), true, u"Form(210,0 × 297,0 mm)"},
        {MakeCustomPaper(5100, 6600, u"Sheet", 289, PaperUnit::Inches), false, u"Sheet(8.50 × 11.00 in)"},
        {MakeCustomPaper(5100, 6600, u"Sheet", 289, PaperUnit::Inches), true, u"Sheet(8,50 × 11,00 in)"},
        // 356 mm long, kept in inches: 8,409 pixels list as 14.00, not 14.02.
        {MakeCustomPaper(1800, 8409.449, u"Strip", 290, PaperUnit::Inches), false, u"Strip(3.00 × 14.00 in)"},
        {MakeCustomPaper(1800, 8400, u"Strip", 290, PaperUnit::Inches), false, u"Strip(3.00 × 14.00 in)"},
        {MakeCustomPaper(1805, 900, u"Odd", 291, PaperUnit::Millimetres), false, u"Odd(76.4 × 38.1 mm)"},
        {MakeCustomPaper(-600, 600, u"Bad", 292, PaperUnit::Inches), false, u"Bad(0.00 × 1.00 in)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomPaperListText(c.paper, u"mm", u"in", c.comma), c.text);
    }
    const CustomPaper longName = MakeCustomPaper(4961, 7016, u"N", 288, PaperUnit::Millimetres);
    EXPECT_EQ(CustomPaperListText(longName, std::u16string(300, u'm'), u"in", false).size(), 255u);
}

TEST(PaperRules, TipsOfTheInformationIcons) {
    using Ids = std::vector<unsigned>;
    EXPECT_EQ(MediaTipIds(1), Ids{});
    EXPECT_EQ(MediaTipIds(2), Ids{5030});
    EXPECT_EQ(SourceTipIds(9, 1), Ids{});
    EXPECT_EQ(SourceTipIds(27, 1), Ids{5050});
    EXPECT_EQ(SourceTipIds(278, 1), Ids{5050});
    EXPECT_EQ(SourceTipIds(9, 259), Ids{5033});
    EXPECT_EQ(SourceTipIds(20, 259), (Ids{5033, 408, 5050}));
    EXPECT_EQ(FeedTipIds(11), Ids{});
    EXPECT_EQ(FeedTipIds(9), Ids{2069});
}

} // namespace
