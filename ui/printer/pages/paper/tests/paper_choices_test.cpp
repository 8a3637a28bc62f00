// The Paper page's choices on a working device mode: what they write and
// what the page must show.
#include <gtest/gtest.h>

#include <array>

#include "cfgfile/settings_store.h"
#include "model/public_values.h"
#include "pages/paper/paper_choices.h"
#include "pages/framework/paper_index_map.h"
#include "pages/paper/paper_rules.h"
#include "platform/records.h"
#include "platform_testing/temp_machine.h"
#include "working_devmode.h"

namespace {

using namespace devmode;

// A working device mode with a medium, duplex and tray.
struct Working : WorkingDevmode {
    Working(short paper, int media, short duplex, short tray) : WorkingDevmode(paper, 0, 0) {
        Set(pubPart, pub::dmMediaType, static_cast<std::uint32_t>(media));
        Set(pubPart, pub::dmDuplex, duplex);
        SetSourceFromTray(tray, &context);
        Set(privPart, priv::SourceTray, tray);
        Set(privPart, priv::FeedOrient, static_cast<short>(1));
    }
};

constexpr std::u16string_view kUntitled = u"Untitled";
// dmDefaultSource of trays 0, 1 and 2.
constexpr short kSourceOfTray[] = {7, 4, 1};

TEST(PaperChoices, MediaAgainstDuplexAndPaper) {
    struct Case {
        const char* what;
        short paper;
        int oldMedia;
        short duplex;
        int newMedia;
        MediaOutcome outcome;
        bool duplexAvailable;
        SourceEffect source;
        int mediaAfter;
        short duplexAfter;
        short trayAfter;
    };
    const Case cases[] = {
        {"transparency refused while two-sided", 9, 1, 2, 2, MediaOutcome::Refused, true, SourceEffect::Unchanged, 1, 2, 0},
        {"every refused medium", 9, 1, 3, 289, MediaOutcome::Refused, true, SourceEffect::Unchanged, 1, 3, 0},
        {"263 is taken while two-sided", 9, 1, 2, 263, MediaOutcome::Accepted, false, SourceEffect::Forced, 263, 1, 1},
        {"thick paper one-sided", 9, 1, 1, 259, MediaOutcome::Accepted, false, SourceEffect::Forced, 259, 1, 1},
        {"back to plain on A4", 9, 259, 1, 1, MediaOutcome::Accepted, true, SourceEffect::Enabled, 1, 1, 0},
        {"back to plain on an envelope", 27, 259, 1, 1, MediaOutcome::Accepted, false, SourceEffect::Unchanged, 1, 1, 0},
        {"back to plain on a custom paper", 300, 259, 1, 1, MediaOutcome::Accepted, false, SourceEffect::Enabled, 1, 1, 0},
        {"the same medium", 9, 259, 1, 259, MediaOutcome::Unchanged, true, SourceEffect::Unchanged, 259, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Working w(c.paper, c.oldMedia, c.duplex, 0);
        const MediaView view = ChooseMedia(&w.context, c.newMedia, kUntitled);
        EXPECT_EQ(view.outcome, c.outcome);
        if (c.outcome == MediaOutcome::Accepted) {
            EXPECT_EQ(view.duplexAvailable, c.duplexAvailable);
            EXPECT_EQ(view.source, c.source);
        }
        EXPECT_EQ(view.changed, c.outcome != MediaOutcome::Unchanged);
        EXPECT_EQ(w.media(), c.mediaAfter);
        EXPECT_EQ(w.duplex(), c.duplexAfter);
        EXPECT_EQ(w.tray(), c.trayAfter);
        EXPECT_EQ(w.source(), kSourceOfTray[c.trayAfter]);
        EXPECT_EQ(w.favorite(), c.outcome == MediaOutcome::Unchanged ? u"" : kUntitled);
    }
}

TEST(PaperChoices, EnvelopeForcesManualFeedAndA4FreesTheList) {
    Working w(9, 1, 1, 0);
    PaperView view;
    ASSERT_TRUE(ChoosePaper(&w.context, 27, kUntitled, view));
    EXPECT_EQ(view.source, SourceEffect::Forced);
    EXPECT_EQ(w.paper(), 27);
    EXPECT_EQ(w.tray(), 1);
    EXPECT_EQ(w.source(), 4);
    EXPECT_EQ(w.favorite(), kUntitled);

    ASSERT_TRUE(ChoosePaper(&w.context, 9, kUntitled, view));
    EXPECT_EQ(view.source, SourceEffect::Enabled);
    EXPECT_EQ(w.tray(), 1) << "the tray stays as the envelope left it";
    EXPECT_EQ(w.source(), 4);
}

TEST(PaperChoices, OnlyA5FeedsTurned) {
    Working w(11, 1, 1, 0);
    PaperView view;
    ASSERT_TRUE(ChoosePaper(&w.context, 11, kUntitled, view));
    EXPECT_TRUE(view.feedSelectable);
    EXPECT_TRUE(ChooseFeed(&w.context, 2, kUntitled));
    EXPECT_FALSE(ChooseFeed(&w.context, 2, kUntitled)) << "already turned";
    EXPECT_EQ(w.feed(), 2);
    EXPECT_EQ(ApplyFeedRule(&w.context, {}).feedOrient, 2);

    ASSERT_TRUE(ChoosePaper(&w.context, 5, kUntitled, view));
    EXPECT_FALSE(view.feedSelectable);
    EXPECT_EQ(w.feed(), 1);
}

TEST(PaperChoices, SourceChoiceWritesTheMatchingDefaultSource) {
    Working w(9, 1, 1, 0);
    EXPECT_FALSE(ChooseSource(&w.context, 0, kUntitled));
    EXPECT_EQ(w.favorite(), u"") << "nothing changed, nothing marked";
    EXPECT_TRUE(ChooseSource(&w.context, 2, kUntitled));
    EXPECT_EQ(w.tray(), 2);
    EXPECT_EQ(w.source(), 1);
}

TEST(PaperChoices, AChoiceWithoutAnUntitledNameIsDropped) {
    Working w(9, 1, 1, 0);
    PaperView view;
    EXPECT_FALSE(ChoosePaper(&w.context, 27, u"", view));
    EXPECT_EQ(ChooseMedia(&w.context, 259, u"").outcome, MediaOutcome::Unchanged);
    EXPECT_FALSE(ChooseSource(&w.context, 1, u""));
    EXPECT_EQ(w.paper(), 9);
    EXPECT_EQ(w.media(), 1);
    EXPECT_EQ(w.tray(), 0);
}

TEST(PaperChoices, CustomPaperSetsItsSizeInTenths) {
    platform_testing::TempMachine machine;
    printprops::InstallCustomPaperLookup(); // as the plug-in does when it is loaded
    ASSERT_TRUE(printprops::PrepareSettingsFile());
    const CustomPaperRecord record = EncodeCustomPaper(LargestCustomPaper(u"Long", 290, PaperUnit::Millimetres));
    ASSERT_TRUE(printprops::CCustomPaperStore().Save(u"Long", record.data(), 72));

    Working w(9, 1, 1, 0);
    PaperView view;
    ASSERT_TRUE(ChoosePaper(&w.context, 290, kUntitled, view));
    EXPECT_EQ(view.source, SourceEffect::Enabled);
    EXPECT_EQ(w.paper(), 290);
    EXPECT_EQ(Get(w.pubPart, pub::dmPaperWidth), 2160);
    EXPECT_EQ(Get(w.pubPart, pub::dmPaperLength), 3560);

    Set(w.pubPart, pub::dmPaperWidth, static_cast<short>(1234));
    ASSERT_TRUE(ChoosePaper(&w.context, 300, kUntitled, view));
    EXPECT_EQ(w.paper(), 300) << "a paper the store lost keeps its id";
    EXPECT_EQ(Get(w.pubPart, pub::dmPaperWidth), 1234);
}

TEST(PaperChoices, DefaultsWriteTheAutomaticSource) {
    Working atDefaults(9, 1, 1, 0);
    PaperView view;
    EXPECT_FALSE(RestorePaperDefaults(&atDefaults.context, true, view)) << "nothing to do";

    Working w(27, 259, 1, 1);
    Set(w.privPart, priv::FeedOrient, static_cast<short>(2));
    ASSERT_TRUE(RestorePaperDefaults(&w.context, false, view));
    EXPECT_EQ(w.paper(), 1);
    EXPECT_EQ(w.media(), 1);
    EXPECT_EQ(w.tray(), 0);
    EXPECT_EQ(w.source(), 7);
    EXPECT_EQ(w.feed(), 1);
    EXPECT_EQ(view.source, SourceEffect::Enabled);
}

TEST(PaperChoices, RefreshRepairsAnUnlistedPaperAndForcesFeed) {
    Working w(99, 1, 1, 2);
    PaperView view = RefreshPaper(&w.context, false, true);
    EXPECT_EQ(w.paper(), 9);
    EXPECT_EQ(view.source, SourceEffect::Enabled);
    EXPECT_EQ(w.tray(), 2);

    Working envelope(37, 1, 1, 0);
    view = RefreshPaper(&envelope.context, true, true);
    EXPECT_EQ(view.source, SourceEffect::Forced);
    EXPECT_EQ(envelope.tray(), 1);
    EXPECT_EQ(envelope.source(), 4);
}

} // namespace
