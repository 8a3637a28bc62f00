// The watermark list over the settings file: seeding, id order, numbering and
// updates that change the file once or not at all.
#include <gtest/gtest.h>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/watermark_list.h"
#include "platform/files.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;
using devmode::Get;
using devmode::Set;
namespace wm = devmode::wm;

WatermarkRecord Record(int id, std::u16string_view name) {
    WatermarkRecord record = WatermarkDefault(3);
    Set(record, wm::Id, static_cast<std::int16_t>(id));
    Set(record, wm::Name, name);
    Set(record, wm::Text, name);
    return record;
}

std::vector<int> Ids(const std::vector<WatermarkRecord>& records) {
    std::vector<int> ids;
    for (const auto& r : records)
        ids.push_back(Get(r, wm::Id));
    return ids;
}

std::vector<std::u16string> Names(const std::vector<WatermarkRecord>& records) {
    std::vector<std::u16string> names;
    for (const auto& r : records)
        names.push_back(Get(r, wm::Name));
    return names;
}

class WatermarkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWatermarkDefaults();
        ASSERT_TRUE(PrepareSettingsFile());
    }
    platform_testing::TempMachine machine;
};

TEST_F(WatermarkListTest, EmptyStoreIsSeededWithTheBuiltInRows) {
    auto records = LoadWatermarks();
    EXPECT_EQ(Ids(records), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Names(records), (std::vector<std::u16string>{u"[No Watermark]", u"Confidential", u"Watermark"}));
    EXPECT_EQ(records[1], WatermarkDefault(1));
    // Seeded once: a second load finds them stored.
    EXPECT_EQ(LoadWatermarks().size(), 3u);
    EXPECT_EQ(NextWatermarkId(), 3);
}

TEST_F(WatermarkListTest, StoreWrittenOutOfOrderIsRewrittenInIdOrder) {
    LoadWatermarks();
    ASSERT_TRUE(AddWatermark(Record(4, u"four")));
    ASSERT_TRUE(AddWatermark(Record(3, u"three")));
    ASSERT_TRUE(DeleteWatermark(u"[No Watermark]"));
    ASSERT_TRUE(AddWatermark(Record(0, u"[No Watermark]")));
    auto stored = LoadWatermarks();
    EXPECT_EQ(Ids(stored), (std::vector<int>{1, 2, 4, 3, 0}));
    EXPECT_EQ(WatermarkIdOrder(stored), (std::vector<std::size_t>{4, 0, 1, 3, 2}));

    const std::string before = ReadSettings();
    ASSERT_TRUE(SortWatermarkStore());
    EXPECT_EQ(Ids(LoadWatermarks()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ReadSettings().size(), before.size()); // same records, nothing lost
    // Already in order: the file is left alone.
    const std::string sorted = ReadSettings();
    ASSERT_TRUE(SortWatermarkStore());
    EXPECT_EQ(ReadSettings(), sorted);
}

TEST_F(WatermarkListTest, EqualIdsKeepTheirStoreOrder) {
    std::vector<WatermarkRecord> records{Record(5, u"b"), Record(3, u"a"), Record(5, u"c"), Record(3, u"d")};
    EXPECT_EQ(WatermarkIdOrder(records), (std::vector<std::size_t>{1, 3, 0, 2}));
}

TEST(WatermarkIds, NextIdStaysWithinTheRangeValidationKeeps) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        int next;
    } cases[] = {
        {"nothing stored", {}, 1},
        {"built-ins only", {0, 1, 2}, 3},
        {"largest plus one", {0, 1, 2, 7, 4}, 8},
        {"31 gives 32", {0, 1, 2, 31}, 32},
        {"32 taken: first gap from 3", {0, 1, 2, 3, 5, 32}, 4},
        {"id above 32 from an old store", {0, 1, 2, 40}, 3},
    };
    for (const auto& c : cases) {
        std::vector<WatermarkRecord> records;
        for (int id : c.ids)
            records.push_back(Record(id, u"x"));
        EXPECT_EQ(NextWatermarkId(records), c.next) << c.what;
    }
    std::vector<WatermarkRecord> full;
    for (int id = 0; id <= kMaxWatermarkId; ++id)
        full.push_back(Record(id, u"x"));
    EXPECT_EQ(NextWatermarkId(full), -1);
}

TEST_F(WatermarkListTest, UpdateReplacesTheRecordOfItsIdInPlace) {
    LoadWatermarks();
    ASSERT_TRUE(AddWatermark(Record(3, u"Draft")));
    ASSERT_TRUE(AddWatermark(Record(4, u"Copy")));
    ASSERT_TRUE(UpdateWatermark(Record(3, u"Draft~1")));
    auto records = LoadWatermarks();
    EXPECT_EQ(Ids(records), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Names(records)[3], u"Draft~1");
    // Renaming onto another record's name replaces that record: one entry per name.
    ASSERT_TRUE(UpdateWatermark(Record(4, u"Draft~1")));
    EXPECT_EQ(Ids(LoadWatermarks()), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(WatermarkListTest, FailedUpdateIsReportedAndChangesNothing) {
    LoadWatermarks();
    ASSERT_TRUE(AddWatermark(Record(3, u"Draft")));
    const std::string before = ReadSettings();
    EXPECT_FALSE(UpdateWatermark(Record(9, u"Nobody"))) << "no record has id 9";
    EXPECT_FALSE(UpdateWatermark(Record(3, u"a name far longer than thirty-one"))) << "name too long";
    EXPECT_EQ(ReadSettings(), before);
    // A file that cannot be written: reported, and the old record is still there.
    ASSERT_TRUE(SetFileAttributesW(SettingsPath().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(UpdateWatermark(Record(3, u"Final")));
    EXPECT_EQ(ReadSettings(), before);
}

TEST_F(WatermarkListTest, AddReplacesTheRecordOfTheSameName) {
    LoadWatermarks();
    ASSERT_TRUE(AddWatermark(Record(3, u"Draft")));
    ASSERT_TRUE(AddWatermark(Record(4, u"Draft")));
    EXPECT_EQ(Ids(LoadWatermarks()), (std::vector<int>{0, 1, 2, 4}));
}

} // namespace
} // namespace printprops
