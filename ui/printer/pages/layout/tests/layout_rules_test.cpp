// The Layout page's choices over the working device mode.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "pages/layout/layout_rules.h"
#include "working_settings.h"

namespace printprops {
namespace {

using namespace devmode;
using printprops_test::WorkingSettings;
using Outcome = PagesPerSheetOutcome;

// One call of ChoosePagesPerSheet: the settings it starts from, the pages-per-sheet value chosen,
// and what the result and the device mode must hold afterwards.
struct NUpCase {
    const char* what;
    int zoom, duplex, privateDuplex, watermarkId, negative; // starting settings
    int value;                                              // chosen
    Outcome outcome;
    UINT message;
    int multipleUp, pageOrder, pageBorder, duplexAvailable; // afterwards
};

// Every case starts from 4-up, order 3, border 1.
const NUpCase kNUpCases[] = {
    {"zoom 150 refuses 4-up, even the one in force", 150, 1, 1, 0, 0, 4, Outcome::Zoom, 5044, 4, 3, 1, 1},
    {"zoom 150 refuses 9-up", 150, 1, 1, 0, 0, 9, Outcome::Zoom, 5044, 4, 3, 1, 1},
    {"zoom 150 refuses the poster", 150, 1, 1, 0, 0, 22, Outcome::Zoom, 5045, 4, 3, 1, 0},
    {"zoom 150 allows one page", 150, 1, 1, 0, 0, 1, Outcome::Accepted, 0, 1, 0, 0, 1},
    {"9-up starts at order 2", 100, 1, 1, 0, 0, 9, Outcome::Accepted, 0, 9, 2, 1, 1},
    {"2-up starts at order 0", 100, 1, 1, 0, 0, 2, Outcome::Accepted, 0, 2, 0, 1, 1},
    {"poster with long edge", 100, 2, 1, 0, 0, 22, Outcome::PosterDuplex, 5032, 1, 0, 0, -1},
    {"poster with short edge", 100, 3, 1, 0, 0, 22, Outcome::PosterDuplex, 5032, 1, 0, 0, -1},
    {"poster with manual duplex kept privately", 100, 1, 5, 0, 0, 22, Outcome::PosterDuplex, 5032, 1, 0, 0, -1},
    {"poster with a watermark", 100, 1, 1, 3, 0, 22, Outcome::PosterWatermark, 2068, 4, 3, 1, -1},
    {"poster alone", 100, 1, 1, 0, 0, 22, Outcome::Accepted, 0, 22, 0, 0, 0},
    {"negative refuses 9-up", 100, 1, 1, 0, 1, 9, Outcome::Negative, 5048, 4, 3, 1, 1},
    {"negative allows the poster", 100, 1, 1, 0, 1, 22, Outcome::Accepted, 0, 22, 0, 0, 0},
    {"same value", 100, 1, 1, 0, 0, 4, Outcome::Unchanged, 0, 4, 3, 1, 1},
};

// Each case builds a fresh WorkingSettings, so no case sees changes made by another.
TEST(LayoutRules, PagesPerSheetConflicts) {
    for (const auto& c : kNUpCases) {
        WorkingSettings w;
        w.setPriv(priv::MultipleUp, 4);
        w.setPriv(priv::PageOrder, 3);
        w.setPriv(priv::PageBorder, 1);
        w.setPriv(priv::Zoom, c.zoom);
        w.setPub(pub::dmDuplex, c.duplex);
        w.setPriv(priv::Duplex, c.privateDuplex);
        // The watermark id is written into the watermark block inside the private part. The table
        // treats a non-zero id as a watermark in use.
        Set(Get(w.access.privatePart, priv::WatermarkData), wm::Id, static_cast<std::int16_t>(c.watermarkId));
        w.setPriv(priv::Negative, c.negative);
        const auto result = ChoosePagesPerSheet(w.access, c.value);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.messageId, c.message) << c.what;
        // Refusals for zoom, negative and watermark leave 4-up, order 3, border 1 in place. The
        // poster-with-duplex refusal switches to one page with order and border 0.
        EXPECT_EQ(w.priv(priv::MultipleUp), c.multipleUp) << c.what;
        EXPECT_EQ(w.priv(priv::PageOrder), c.pageOrder) << c.what;
        EXPECT_EQ(w.priv(priv::PageBorder), c.pageBorder) << c.what;
        EXPECT_EQ(result.duplexAvailable, c.duplexAvailable) << c.what;
    }
}

TEST(LayoutRules, ListsAndPositions) {
    // Reduces each order entry to its (text id, data) pair so whole lists compare at once.
    auto texts = [](int up, int orientation) {
        std::vector<std::pair<UINT, int>> out;
        for (const auto& e : OrderEntries(up, orientation))
            out.emplace_back(e.textId, e.data);
        return out;
    };
    using V = std::vector<std::pair<UINT, int>>;
    // At 2-up both entries carry data 0 and only their texts change with orientation. The poster
    // list in landscape equals the 4-up list in portrait.
    EXPECT_EQ(texts(2, 1), (V{{154, 0}, {155, 0}}));
    EXPECT_EQ(texts(2, 2), (V{{410, 0}, {412, 0}}));
    EXPECT_EQ(texts(9, 1), (V{{150, 2}, {151, 3}, {152, 4}, {153, 5}}));
    EXPECT_EQ(texts(22, 2), texts(4, 1));

    // Positions 0–4 stand for 1, 2, 4, 9 and 22 pages. An unlisted count such as 3 or 0 maps to
    // position 0, and an out-of-range position maps back to 1 page.
    const int positions[][2] = {{1, 0}, {2, 1}, {4, 2}, {9, 3}, {22, 4}, {3, 0}, {0, 0}};
    for (const auto& p : positions)
        EXPECT_EQ(PagesPerSheetPosition(p[0]), p[1]) << p[0];
    const int values[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 22}, {5, 1}, {-1, 1}};
    for (const auto& v : values)
        EXPECT_EQ(PagesPerSheetAt(v[0]), v[1]) << v[0];

    // A position past the end of a list gives -1, as does an order the list lacks (4-up has no
    // order 1).
    EXPECT_EQ(PageOrderAt(2, 1), 1);
    EXPECT_EQ(PageOrderAt(9, 1), 3);
    EXPECT_EQ(PageOrderAt(4, 4), -1);
    EXPECT_EQ(OrderPosition(4, 5), 3);
    EXPECT_EQ(OrderPosition(4, 1), -1);
    EXPECT_EQ(OrderPosition(2, 1), 1);

    // Order and border apply at 9-up but not at one page or the poster. Of the pairs shown, only
    // (1, 0) leaves zoom editable.
    EXPECT_FALSE(UsesOrderAndBorder(1));
    EXPECT_TRUE(UsesOrderAndBorder(9));
    EXPECT_FALSE(UsesOrderAndBorder(22));
    EXPECT_TRUE(IsZoomEditable(1, 0));
    EXPECT_FALSE(IsZoomEditable(1, 1));
    EXPECT_FALSE(IsZoomEditable(22, 0));
}

// At 2-up, choosing the orientation already in force returns false and keeps the order. A real
// change returns true and resets the order to 0.
TEST(LayoutRules, OrientationAtTwoUpResetsTheOrder) {
    WorkingSettings w;
    w.setPriv(priv::MultipleUp, 2);
    w.setPriv(priv::PageOrder, 1);
    EXPECT_FALSE(ChooseOrientation(w.access, 1));
    EXPECT_EQ(w.priv(priv::PageOrder), 1);
    EXPECT_TRUE(ChooseOrientation(w.access, 2));
    EXPECT_EQ(w.pub(pub::dmOrientation), 2);
    EXPECT_EQ(w.priv(priv::PageOrder), 0);
    // Other layouts keep their order.
    w.setPriv(priv::MultipleUp, 4);
    w.setPriv(priv::PageOrder, 3);
    EXPECT_TRUE(ChooseOrientation(w.access, 1));
    EXPECT_EQ(w.priv(priv::PageOrder), 3);
}

// With no resource source each string comes back as an "id:N missing!" placeholder. The joined tip
// therefore shows which reasons were picked and in what order: the negative one first, then the
// two that come with 4-up.
TEST(LayoutRules, ZoomTipJoinsItsReasons) {
    WorkingSettings w;
    EXPECT_EQ(ZoomTipText(nullptr, w.access), u"");
    w.setPriv(priv::Negative, 1);
    EXPECT_EQ(ZoomTipText(nullptr, w.access), u"id:5047 missing!");
    w.setPriv(priv::MultipleUp, 4);
    EXPECT_EQ(ZoomTipText(nullptr, w.access), u"id:5047 missing!id:408 missing!id:5043 missing!");
    w.setPriv(priv::Negative, 0);
    EXPECT_EQ(ZoomTipText(nullptr, w.access), u"id:5043 missing!");
}

// Accepted values run from 25 to 400 and a trailing % is allowed. Blank text, letters, negatives
// and values outside the range give -1.
TEST(LayoutRules, ScaleTypedOnLeaving) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"20", -1}, {u"", -1}, {u"abc", -1}, {u"25", 25}, {u"400", 400}, {u"401", -1}, {u"150%", 150}, {u"-30", -1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseScaleOnLeave(text), value);
}

} // namespace
} // namespace printprops
