// The favourite, custom paper and watermark stores over the user's settings file.
#include <gtest/gtest.h>

#include <array>

#include "cfgfile/cfg_file_lib.h"
#include "platform/bytes.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "settings_test_util.h"

namespace printprops {
namespace {

using namespace printprops_test;

std::u16string Name(int i) { return u"entry " + platform::ToUtf16(std::to_string(i)); }

std::array<BYTE, kCustomPaperRecordSize> Paper(LONG id, std::uint16_t width) {
    std::array<BYTE, kCustomPaperRecordSize> record{};
    platform::PutU16LE(record, 0, width);
    platform::PutU32LE(record, 56, static_cast<std::uint32_t>(id));
    return record;
}

// The entries of one section as the file holds them.
std::vector<std::string> Entries(const char* section) {
    auto document = LoadFile(SettingsPath());
    CCfgFileLib lib;
    CfgObject* found = lib.FindChild(lib.FindChild(document->root.get(), "UIParam"), section);
    std::vector<std::string> names;
    for (const auto& child : found->children)
        names.push_back(child->name);
    return names;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PrepareSettingsFile()); }
    platform_testing::TempMachine machine;
};

TEST_F(SettingsStoreTest, FileLivesInTheUsersApplicationData) {
    EXPECT_EQ(SettingsPath(), u"C:\\Users\\User\\AppData\\Roaming\\Corvane\\ZQT40\\7306settings.dat");
    // Without an application-data folder there is no settings file.
    std::filesystem::remove_all(machine.host(u"C:\\Users\\User\\AppData\\Roaming"));
    WriteHost(machine.host(u"C:\\Users\\User\\AppData\\Roaming"), "not a folder");
    std::u16string path;
    EXPECT_FALSE(GetSettingsFilePath(path));
    EXPECT_EQ(CFavoriteStore().GetCount(), 0);
}

TEST_F(SettingsStoreTest, FavouriteRecordAndReplacement) {
    CFavoriteStore store;
    WorkingDevmode first(0x11), second(0x22), loaded(0);
    ASSERT_TRUE(store.Save(u"Mine", &first.parts, 0));
    ASSERT_TRUE(store.Save(u"Mine", &second.parts, 0));
    EXPECT_EQ(store.GetCount(), 1);

    // Private part, public part, 512 zero bytes.
    std::string file = ReadSettings();
    const std::string header = "<object:Mine,type:binary,len:5576,childobjs:0>";
    auto at = file.find(header);
    ASSERT_NE(at, std::string::npos);
    std::string record = file.substr(at + header.size(), kFavoriteRecordSize);
    EXPECT_EQ(record, std::string(4844, '\x23') + std::string(220, '\x22') + std::string(512, '\0'));
    EXPECT_EQ(file.substr(at + header.size() + kFavoriteRecordSize, 9), "<endobj>\n");

    SettingsAccess none{};
    EXPECT_FALSE(store.Save(u"Other", &none, 0));
    EXPECT_FALSE(store.Load(u"Mine", &none, 0));
    EXPECT_TRUE(store.Load(u"Mine", nullptr, 0));
    ASSERT_TRUE(store.Load(u"Mine", &loaded.parts, 0));
    EXPECT_EQ(loaded.pub, second.pub);
    EXPECT_EQ(loaded.priv, second.priv);
    EXPECT_FALSE(store.Load(u"mine", nullptr, 0));

    ASSERT_TRUE(store.Delete(u"Mine"));
    EXPECT_FALSE(store.Delete(u"Mine"));
    EXPECT_EQ(ReadSettings(), kPreparedFile); // the empty section header and its footer remain
}

TEST_F(SettingsStoreTest, SaveCurrentKeepsOnlyTheLast) {
    CFavoriteStore store;
    WorkingDevmode devmode(1);
    ASSERT_TRUE(store.SaveCurrent(u"first", &devmode.parts));
    ASSERT_TRUE(store.SaveCurrent(u"second", &devmode.parts));
    EXPECT_EQ(Entries("cursetting"), std::vector<std::string>{"second"});

    std::string before = ReadSettings();
    BYTE record[kWatermarkRecordSize] = {};
    EXPECT_FALSE(CCustomPaperStore().SaveCurrent(u"x", record));
    EXPECT_FALSE(CWatermarkStore().SaveCurrent(u"x", record));
    EXPECT_EQ(ReadSettings(), before);
}

TEST_F(SettingsStoreTest, ARenamedFavouriteKeepsItsPlaceAndRecord) {
    CFavoriteStore store;
    WorkingDevmode first(0x11), second(0x22), loaded(0);
    ASSERT_TRUE(store.Save(u"Default Settings", &first.parts, 0));
    ASSERT_TRUE(store.Save(u"Office", &second.parts, 0));
    ASSERT_TRUE(store.Rename(u"Default Settings", u"Standardeinstellungen"));
    EXPECT_EQ(Entries("savesetting"), (std::vector<std::string>{"Standardeinstellungen", "Office"}));
    ASSERT_TRUE(store.Load(u"Standardeinstellungen", &loaded.parts, 0));
    EXPECT_EQ(loaded.priv, first.priv);

    // Nothing to rename, a name taken, or one the file cannot hold: the file stays.
    const std::string before = ReadSettings();
    EXPECT_FALSE(store.Rename(u"Default Settings", u"Other"));
    EXPECT_FALSE(store.Rename(u"Office", u"Standardeinstellungen"));
    EXPECT_FALSE(store.Rename(u"Office", u"a,type:x"));
    EXPECT_FALSE(store.Rename(u"Office", std::u16string(32, u'x').c_str()));
    EXPECT_EQ(ReadSettings(), before);
}

TEST_F(SettingsStoreTest, RecordLengthsMustMatch) {
    std::array<BYTE, 800> shortMark{};
    std::array<BYTE, kWatermarkRecordSize> mark{};
    CWatermarkStore marks;
    ASSERT_TRUE(marks.Save(u"short", shortMark.data(), shortMark.size()));
    EXPECT_FALSE(marks.Load(u"short", mark.data(), mark.size()));
    EXPECT_TRUE(marks.Load(u"short", shortMark.data(), shortMark.size()));

    // An entry of the wrong size in the favourites section is not loaded; the others still are.
    WorkingDevmode devmode(5);
    CFavoriteStore favourites;
    ASSERT_TRUE(favourites.Save(u"good", &devmode.parts, 0));
    std::string file = ReadSettings();
    std::string bad = "<object:bad,type:binary,len:3,childobjs:0>abc<endobj>\n";
    file.replace(file.find("childobjs:1>\n<object:good"), 11, "childobjs:2");
    file.insert(file.find("<object:good"), bad);
    WriteSettings(file);
    EXPECT_FALSE(favourites.Load(u"bad", &devmode.parts, 0));
    EXPECT_TRUE(favourites.Load(u"good", &devmode.parts, 0));

    auto paper = Paper(300, 3000);
    EXPECT_FALSE(CCustomPaperStore().Save(u"p", paper.data(), 71));
    EXPECT_TRUE(CCustomPaperStore().Save(u"p", paper.data(), 72));
    EXPECT_FALSE(CCustomPaperStore().Load(u"p", paper.data(), 71));
}

TEST_F(SettingsStoreTest, SixteenEntriesAtMost) {
    std::array<BYTE, kWatermarkRecordSize> mark{};
    CWatermarkStore store;
    EXPECT_EQ(store.GetMaxCount(), 16);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(store.Save(Name(i).c_str(), mark.data(), mark.size()));
    EXPECT_FALSE(store.Save(Name(16).c_str(), mark.data(), mark.size()));
    mark[0] = 7;
    EXPECT_TRUE(store.Save(Name(3).c_str(), mark.data(), mark.size())); // replacing stays allowed
    EXPECT_EQ(store.GetCount(), 16);

    // A file written elsewhere with more entries still reports them, and takes no new one.
    std::string file = ReadSettings();
    std::string extra = "<object:extra,type:binary,len:1,childobjs:0>x<endobj>\n";
    const std::string claims16 = "watermarksetting,type:null,len:0,childobjs:16";
    file.replace(file.find(claims16), claims16.size(), "watermarksetting,type:null,len:0,childobjs:17");
    file.insert(file.rfind("<endobj>\n<endobj>\n<endobj>\n"), extra);
    WriteSettings(file);
    EXPECT_EQ(store.GetCount(), 17);
    EXPECT_FALSE(store.Save(u"new", mark.data(), mark.size()));
}

TEST_F(SettingsStoreTest, NamesOfAtMost31Characters) {
    std::array<BYTE, kWatermarkRecordSize> mark{};
    CWatermarkStore store;
    EXPECT_TRUE(store.Save(std::u16string(31, u'a').c_str(), mark.data(), mark.size()));
    EXPECT_FALSE(store.Save(std::u16string(32, u'a').c_str(), mark.data(), mark.size()));
    EXPECT_FALSE(store.Save(nullptr, mark.data(), mark.size()));
    EXPECT_FALSE(store.Save(u"a,type:x", mark.data(), mark.size()));
    EXPECT_EQ(store.GetCount(), 1);
}

TEST_F(SettingsStoreTest, FindCustomPaperHitAndMiss) {
    CCustomPaperStore store;
    std::array<BYTE, kCustomPaperRecordSize> record{};
    EXPECT_FALSE(FindCustomPaper(288, record.data()));
    ASSERT_TRUE(store.Save(u"small", Paper(288, 2000).data(), 72));
    ASSERT_TRUE(store.Save(u"large", Paper(289, 4000).data(), 72));

    ASSERT_TRUE(FindCustomPaper(288, record.data()));
    EXPECT_EQ(platform::GetU16LE(record, 0), 2000);
    EXPECT_FALSE(FindCustomPaper(300, record.data()));
    EXPECT_EQ(record, Paper(289, 4000)); // the last entry loaded
}

TEST_F(SettingsStoreTest, ListFillsTheNameList) {
    CCustomPaperStore store;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(store.Save(Name(i).c_str(), Paper(288 + i, 2000).data(), 72));
    CNameList names;
    EXPECT_EQ(store.List(&names, 2), 2);
    EXPECT_TRUE(names.Contains(u"entry 0"));
    EXPECT_TRUE(names.Contains(u"entry 1"));
    EXPECT_FALSE(names.Contains(u"entry 2"));
    CNameList few(3, 64);
    EXPECT_EQ(store.List(&few, 100), 3); // never more than the list holds
}

TEST(SettingsStoreInit, FavouriteInitLeavesOutWatermarks) {
    platform_testing::TempMachine machine;
    std::array<BYTE, kWatermarkRecordSize> mark{};
    ASSERT_TRUE(CFavoriteStore().Init());
    EXPECT_EQ(ReadSettings().find("watermarksetting"), std::string::npos);
    EXPECT_EQ(CWatermarkStore().List(nullptr, 0), 0);
    EXPECT_FALSE(CWatermarkStore().Save(u"w", mark.data(), mark.size()));
    ASSERT_TRUE(CWatermarkStore().Init());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
    EXPECT_TRUE(CWatermarkStore().Save(u"w", mark.data(), mark.size()));
}

TEST(SettingsStoreInit, FileWithoutVersionIsRebuiltOthersKeepTheirEntries) {
    platform_testing::TempMachine machine;
    std::array<BYTE, kWatermarkRecordSize> mark{};
    ASSERT_TRUE(PrepareSettingsFile());
    ASSERT_TRUE(CWatermarkStore().Save(u"kept", mark.data(), mark.size()));
    ASSERT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(CWatermarkStore().GetCount(), 1);

    WriteSettings("<object:cfgobj,type:null,len:0,childobjs:0>\n<endobj>\n");
    ASSERT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(ReadSettings(), kPreparedFile);
}

} // namespace
} // namespace printprops
