// The Basic page's choices over the working device mode.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "pages/basic/basic_rules.h"
#include "platform/records.h"
#include "working_settings.h"

namespace printprops {
namespace {

using namespace devmode;
using printprops_test::WorkingSettings;

TEST(BasicRules, Pictures) {
    const int duplex[][3] = {{1, 1, 631}, {2, 1, 902}, {3, 1, 905}, {5, 1, 905},
                             {1, 2, 1056}, {2, 2, 1058}, {3, 2, 1057}, {5, 2, 1057}};
    for (const auto& d : duplex)
        EXPECT_EQ(DuplexPreviewBitmap(d[0], d[1]), d[2]) << d[0] << "/" << d[1];
    const int collate[][3] = {{1, 1, 5008}, {1, 0, 426}, {0, 1, 5021}, {0, 0, 425}, {2, 0, 426}, {0, 2, 426}};
    for (const auto& c : collate)
        EXPECT_EQ(CollatePicture(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(BasicRules, ReverseOrderTakesDuplexAwayAndSaysWhy) {
    WorkingSettings w;
    EXPECT_TRUE(IsDuplexAvailable(w.access));
    EXPECT_EQ(MediaTipText(nullptr, w.access), u"");
    // The page's box is plain: the click only toggles when box and setting agree.
    EXPECT_FALSE(ToggleReverseOrder(w.access, true));
    EXPECT_TRUE(ToggleReverseOrder(w.access, false));
    EXPECT_EQ(w.priv(priv::Opposite), 1);
    EXPECT_FALSE(IsDuplexAvailable(w.access));
    EXPECT_EQ(MediaTipText(nullptr, w.access), u"id:5040 missing!");
    // Every reason, joined by string 408.
    Set(w.access.publicPart, pub::dmMediaType, 2u);
    w.setPriv(priv::MultipleUp, 22);
    EXPECT_EQ(MediaTipText(nullptr, w.access),
              u"id:5031 missing!id:408 missing!id:5049 missing!id:408 missing!id:5040 missing!");
    EXPECT_TRUE(ToggleReverseOrder(w.access, true));
    EXPECT_EQ(w.priv(priv::Opposite), 0);
    EXPECT_FALSE(IsDuplexAvailable(w.access)); // still the medium and the poster

    EXPECT_EQ(DuplexTipText(nullptr, w.access), u"");
    w.setPub(pub::dmDuplex, 2);
    EXPECT_EQ(DuplexTipText(nullptr, w.access), u"id:5039 missing!");
}

TEST(BasicRules, DuplexChoices) {
    {
        WorkingSettings w;
        Set(w.access.publicPart, pub::dmMediaType, 2u);
        w.setPub(pub::dmOrientation, 2);
        const auto c = ChooseDuplex(w.access, kIdShortEdge, false);
        EXPECT_TRUE(c.changed && c.notifySheet && !c.posterConflict);
        EXPECT_EQ(c.selectedRadio, kIdShortEdge);
        EXPECT_EQ(c.reverseEnabled, 0);
        EXPECT_EQ(c.duplexIconShown, 1);
        EXPECT_EQ(c.mediaAllowed, 0);
        EXPECT_EQ(c.preview, 1057);
        EXPECT_EQ(w.pub(pub::dmDuplex), 3);
        EXPECT_EQ(Get(w.access.publicPart, pub::dmMediaType), 1u);
        // Choosing it again does nothing.
        EXPECT_FALSE(ChooseDuplex(w.access, kIdShortEdge, false).changed);
        const auto none = ChooseDuplex(w.access, kIdNoDuplex, false);
        EXPECT_EQ(none.preview, 1056);
        EXPECT_EQ(none.reverseEnabled, 1);
        EXPECT_EQ(none.mediaAllowed, 1);
        EXPECT_EQ(w.pub(pub::dmDuplex), 1);
    }
    {
        // The poster keeps one-sided printing.
        WorkingSettings w;
        w.setPriv(priv::MultipleUp, 22);
        const auto c = ChooseDuplex(w.access, kIdLongEdge, false);
        EXPECT_TRUE(c.posterConflict);
        EXPECT_FALSE(c.notifySheet);
        EXPECT_EQ(c.selectedRadio, kIdNoDuplex);
        EXPECT_EQ(w.pub(pub::dmDuplex), 1);
        EXPECT_EQ(w.priv(priv::MultipleUp), 22);
        const auto manual = ChooseDuplex(w.access, kIdManualDuplex, true);
        EXPECT_TRUE(manual.posterConflict);
        EXPECT_EQ(manual.manualTicked, 0);
        EXPECT_EQ(w.pub(pub::dmDuplex), 1);
        EXPECT_EQ(w.priv(priv::Duplex), 1);
    }
    {
        // Manual duplex is public 5 until the settings are applied.
        WorkingSettings w;
        Set(w.access.publicPart, pub::dmMediaType, 259u);
        const auto c = ChooseDuplex(w.access, kIdManualDuplex, true);
        EXPECT_TRUE(c.notifySheet);
        EXPECT_EQ(w.pub(pub::dmDuplex), 5);
        EXPECT_EQ(w.priv(priv::Duplex), 5);
        EXPECT_EQ(Get(w.access.publicPart, pub::dmMediaType), 1u);
        EXPECT_EQ(c.reverseEnabled, 0);
        const auto off = ChooseDuplex(w.access, kIdManualDuplex, false);
        EXPECT_EQ(off.mediaAllowed, 1);
        EXPECT_EQ(w.pub(pub::dmDuplex), 1);
        EXPECT_EQ(w.priv(priv::Duplex), 1);
    }
}

TEST(BasicRules, CopiesOnLeavingThePage) {
    const struct {
        const char16_t* text;
        CopiesCheck check;
        int value;
    } cases[] = {
        {u"", CopiesCheck::Empty, 0},     {u"0", CopiesCheck::Refused, 0},   {u"1000", CopiesCheck::Refused, 0},
        {u"-5", CopiesCheck::Refused, 0}, {u"abc", CopiesCheck::Refused, 0}, {u"999", CopiesCheck::Valid, 999},
        {u"12x", CopiesCheck::Valid, 12}, {u"1", CopiesCheck::Valid, 1},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(CheckCopiesOnLeave(c.text, value), c.check);
        EXPECT_EQ(value, c.value);
    }
}

TEST(BasicRules, DefaultNameOnChangedSettings) {
    WorkingSettings w;
    const bool metric = w.pub(pub::dmPaperSize) == DMPAPER_A4;
    const std::u16string name = w.favoriteName();
    EXPECT_FALSE(NamedDefaultButChanged(w.access, name, metric));
    EXPECT_FALSE(NamedDefaultButChanged(w.access, u"Other", metric));
    w.setPub(pub::dmDuplex, 2);
    EXPECT_TRUE(NamedDefaultButChanged(w.access, name, metric));
    w.setPub(pub::dmDuplex, 1);
    w.setPub(pub::dmDefaultSource, 4);
    EXPECT_TRUE(NamedDefaultButChanged(w.access, name, metric));
    w.setPub(pub::dmDefaultSource, 7);
    EXPECT_TRUE(NamedDefaultButChanged(w.access, name, !metric)); // the other country's paper

    SetCountryPaper(w.access, true, true);
    EXPECT_EQ(w.pub(pub::dmPaperSize), 9);
    EXPECT_EQ(w.pub(pub::dmPaperWidth), 2100);
    EXPECT_EQ(w.pub(pub::dmPaperLength), 2970);
    SetCountryPaper(w.access, false, true);
    EXPECT_EQ(w.pub(pub::dmPaperSize), 1);
    EXPECT_EQ(w.pub(pub::dmPaperWidth), 2159);
    EXPECT_EQ(w.pub(pub::dmPaperLength), 2794);
}

} // namespace
} // namespace printprops
