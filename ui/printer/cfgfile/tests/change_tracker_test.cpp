// The change tracker over the working device mode of a UI context.
#include <gtest/gtest.h>

#include <array>

#include "cfgfile/change_tracker.h"
#include "platform/bytes.h"


namespace printprops {
namespace {

struct WorkingDevmode {
    std::array<BYTE, devmode::kPublicSize> pub{};
    std::array<BYTE, devmode::kPrivateSize> priv{};
    SettingsAccess parts{pub, priv, {}};
};

struct Field {
    const char* name;
    bool isPublic;
    std::size_t offset;
};

// Every tracked 16-bit field with its place in the device mode.
const Field kTrackedFields[] = {
    {"zoom", false, 1956},        {"dmPaperSize", true, 78},   {"dmPaperWidth", true, 82},
    {"dmPaperLength", true, 80},  {"dmDuplex", true, 94},      {"dmCopies", true, 86},
    {"dmCollate", true, 100},     {"Opposite", false, 10},     {"dmPrintQuality", true, 90},
    {"dmMediaType", true, 196},   {"SourceTray", false, 296},  {"FeedOrient", false, 300},
    {"MultipleUp", false, 280},   {"PageBorder", false, 284},  {"PageOrder", false, 282},
    {"dmOrientation", true, 76},  {"Negative", false, 1954},   {"TonerSavingMode", false, 1946},
    {"Rotate180", false, 1948},   {"Mirror", false, 1950},     {"Thickness", false, 1952},
};

BYTE* At(WorkingDevmode& dm, const Field& field) {
    return (field.isPublic ? dm.pub.data() : dm.priv.data()) + field.offset;
}

TEST(ChangeTracker, EveryTrackedFieldCounts) {
    for (const auto& field : kTrackedFields) {
        WorkingDevmode dm;
        CChangeTracker tracker(dm.parts);
        At(dm, field)[1] = 1; // the high byte of the 16-bit value
        EXPECT_TRUE(tracker.IsChanged()) << field.name;
    }
    EXPECT_EQ(kTrackedOptions.size(), 22u);
    EXPECT_STREQ(kTrackedOptions[9].name, "option_papermidea");
}

TEST(ChangeTracker, ValuesThatCameBackAndUntrackedFieldsAreUnchanged) {
    WorkingDevmode dm;
    platform::PutU16LE(dm.pub, 86, 1);
    CChangeTracker tracker(dm.parts);
    platform::PutU16LE(dm.pub, 86, 2);
    EXPECT_TRUE(tracker.IsChanged());
    platform::PutU16LE(dm.pub, 86, 1);
    EXPECT_FALSE(tracker.IsChanged());

    platform::PutU16LE(dm.priv, 1944, 3); // ScreenType is not tracked
    platform::PutU32LE(dm.pub, 196, 0x00050000); // only the low 16 bits of dmMediaType count
    EXPECT_FALSE(tracker.IsChanged());
    platform::PutU32LE(dm.pub, 196, 0x00050001);
    EXPECT_TRUE(tracker.IsChanged());
}

TEST(ChangeTracker, AnyWatermarkByteCounts) {
    for (std::size_t offset : {std::size_t{0}, std::size_t{70}, std::size_t{815}}) {
        WorkingDevmode dm;
        CChangeTracker tracker(dm.parts);
        dm.priv[1960 + offset] ^= 0x40;
        EXPECT_TRUE(tracker.IsChanged()) << offset;
        tracker.Snapshot(dm.parts);
        EXPECT_FALSE(tracker.IsChanged()) << offset;
    }
}

TEST(ChangeTracker, SnapshotFollowsAnotherContext) {
    WorkingDevmode first, second;
    CChangeTracker tracker(first.parts);
    tracker.Snapshot(second.parts);
    platform::PutU16LE(first.pub, 86, 9);
    EXPECT_FALSE(tracker.IsChanged());
    platform::PutU16LE(second.pub, 86, 9);
    EXPECT_TRUE(tracker.IsChanged());
}

TEST(CheckSettingsChanged, AnswersByOwnerPage) {
    WorkingDevmode dm;
    ChangeWatch watch;
    EXPECT_EQ(CheckSettingsChanged(watch, 2, dm.parts), 0);
    ASSERT_TRUE(watch.tracker);

    watch.ownerPage = 2;
    EXPECT_EQ(CheckSettingsChanged(watch, 2, dm.parts), 8);
    EXPECT_EQ(CheckSettingsChanged(watch, 3, dm.parts), 2);
    platform::PutU16LE(dm.pub, 94, 2);
    EXPECT_EQ(CheckSettingsChanged(watch, 2, dm.parts), 4);
    EXPECT_EQ(CheckSettingsChanged(watch, 1, dm.parts), 1);

    // Back to no owner: the snapshot is taken anew and the change is absorbed.
    watch.ownerPage = 0;
    EXPECT_EQ(CheckSettingsChanged(watch, 1, dm.parts), 0);
    watch.ownerPage = 1;
    EXPECT_EQ(CheckSettingsChanged(watch, 1, dm.parts), 8);

    // A context without a device mode reads as all zero instead of out of range.
    SettingsAccess none{};
    CChangeTracker empty(none);
    EXPECT_FALSE(empty.IsChanged());

    // An owner without a tracker gets one instead of a crash.
    ChangeWatch orphan;
    orphan.ownerPage = 3;
    EXPECT_EQ(CheckSettingsChanged(orphan, 3, dm.parts), 0);
    EXPECT_EQ(CheckSettingsChanged(orphan, 3, dm.parts), 8);
}

} // namespace
} // namespace printprops
