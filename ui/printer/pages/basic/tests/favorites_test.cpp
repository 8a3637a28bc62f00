// Favourites in the user's settings file, as the Basic page's combo and
// buttons use them.
#include <gtest/gtest.h>

#include <array>

#include "cfgfile/cfg_file_lib.h"
#include "devmode/devmode_layout.h"
#include "model/watermark_defaults.h"
#include "pages/basic/favorites.h"
#include "platform/text.h"
#include "platform_testing/temp_machine.h"
#include "working_settings.h"

namespace printprops {
namespace {

using namespace devmode;
using printprops_test::WorkingSettings;

std::u16string Name(int i) { return u"fav " + platform::ToUtf16(std::to_string(i)); }

std::vector<std::u16string> Names(CSettingStore& store) {
    CNameList list;
    std::vector<std::u16string> names;
    const int count = store.List(&list, list.Count());
    for (int i = 0; i < count; ++i)
        names.emplace_back(list.Name(i));
    return names;
}

std::array<BYTE, kCustomPaperRecordSize> Paper(std::int32_t id) {
    std::array<BYTE, kCustomPaperRecordSize> record{};
    Set(Bytes(record), cpaper::Width, 3000);
    Set(Bytes(record), cpaper::Length, 4000);
    Set(Bytes(record), cpaper::PaperId, id);
    return record;
}

class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrepareSettingsFile());
        ResetWatermarkDefaults();
    }
    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            w.setPub(pub::dmCopies, i + 1);
            ASSERT_TRUE(store.Save(Name(i).c_str(), &w.access, kFavoriteRecordSize));
        }
    }
    platform_testing::TempMachine machine;
    CFavoriteStore store;
    WorkingSettings w;
};

TEST_F(FavoritesTest, AnEmptyStoreListsTheSettingsInForce) {
    w.setFavoriteName(u"Office");
    std::vector<std::u16string> names;
    ASSERT_TRUE(LoadFavoriteNames(store, w.access, names));
    EXPECT_EQ(names, std::vector<std::u16string>{u"Office"});
    // It is also the current setting.
    auto document = LoadFile([] { std::u16string p; GetSettingsFilePath(p); return p; }());
    CCfgFileLib lib;
    CfgObject* current = lib.FindChild(lib.FindChild(document->root.get(), "UIParam"), "cursetting");
    ASSERT_EQ(current->children.size(), 1u);
    EXPECT_EQ(current->children[0]->name, "Office");

    // A name too long for the store makes no entry.
    ASSERT_TRUE(store.Delete(u"Office"));
    w.setFavoriteName(std::u16string(32, u'x'));
    EXPECT_FALSE(LoadFavoriteNames(store, w.access, names));
    EXPECT_EQ(store.GetCount(), 0);
}

TEST_F(FavoritesTest, OpeningThePageStoresTheDefaultsFirst) {
    WorkingSettings defaults;
    defaults.setFavoriteName(u"Default Settings");
    w.setFavoriteName(u"From another PC");
    StoreMissingFavorites(store, defaults.access, w.access, u"Untitled");
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"Default Settings", u"From another PC"}));
    // Untitled settings are never stored.
    w.setFavoriteName(u"Untitled");
    StoreMissingFavorites(store, defaults.access, w.access, u"Untitled");
    EXPECT_EQ(store.GetCount(), 2);
}

// The default favourite under another language's name takes the current
// one; the names of every language are looked up only when that can apply.
TEST_F(FavoritesTest, TheDefaultFavoriteTakesTheNameOfTheLanguageInForce) {
    const std::u16string german = u"Standardeinstellungen";
    int asked = 0;
    auto everyLanguage = [&] {
        ++asked;
        return std::vector<std::u16string>{u"Default Settings", german, u"Paramètres par défaut"};
    };
    auto name = [&](std::u16string_view working) {
        w.setFavoriteName(working);
        NameDefaultFavoriteInLanguage(store, w.access, german, u"Unbenannt", everyLanguage);
        return w.favoriteName();
    };
    // An empty store: working settings named in another language are the defaults.
    EXPECT_EQ(name(u"Paramètres par défaut"), german);
    EXPECT_EQ(store.GetCount(), 0);

    // The stored default favourite is renamed in its place; settings named
    // by its old name follow it, and a favourite of the user keeps its name.
    w.setFavoriteName(u"Office");
    ASSERT_TRUE(store.Save(u"Office", &w.access, kFavoriteRecordSize));
    w.setFavoriteName(u"Default Settings");
    ASSERT_TRUE(store.Save(u"Default Settings", &w.access, kFavoriteRecordSize));
    ASSERT_TRUE(store.Save(u"Mine", &w.access, kFavoriteRecordSize));
    EXPECT_EQ(name(u"Default Settings"), german);
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"Office", german, u"Mine"}));
    EXPECT_EQ(name(u"Mine"), u"Mine");
    EXPECT_EQ(name(u"From another PC"), u"From another PC");

    // With the default favourite in place, a listed favourite of another
    // language's name is the user's and stays.
    ASSERT_TRUE(store.Save(u"Default Settings", &w.access, kFavoriteRecordSize));
    EXPECT_EQ(name(u"Default Settings"), u"Default Settings");
    asked = 0;
    for (const char16_t* shown : {u"Standardeinstellungen", u"Unbenannt", u"Mine"})
        EXPECT_EQ(name(shown), shown);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"Office", german, u"Mine", u"Default Settings"}));
}

TEST_F(FavoritesTest, AForeignNameIsNotStoredIntoAFullStore) {
    WorkingSettings defaults;
    defaults.setFavoriteName(Name(0));
    Fill(16);
    w.setFavoriteName(u"From another PC");
    StoreMissingFavorites(store, defaults.access, w.access, u"Untitled");
    EXPECT_EQ(store.GetCount(), 16);
    EXPECT_EQ(Names(store).back(), Name(15));
}

TEST_F(FavoritesTest, SavingChecksNameAndRoom) {
    int count = -1;
    EXPECT_EQ(CheckFavoriteSave(store, u" \u3000 ", count), SaveCheck::Empty);
    Fill(3);
    EXPECT_EQ(CheckFavoriteSave(store, u"New", count), SaveCheck::New);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(CheckFavoriteSave(store, u"  " + Name(1), count), SaveCheck::Overwrite);

    // Overwriting moves the entry to the end with the settings in force.
    w.setPub(pub::dmCopies, 42);
    ASSERT_TRUE(SaveFavoriteAs(store, w.access, u" " + Name(1) + u" "));
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{Name(0), Name(2), Name(1)}));
    EXPECT_EQ(w.favoriteName(), Name(1));
    WorkingSettings loaded;
    ASSERT_TRUE(store.Load(Name(1).c_str(), &loaded.access, kFavoriteRecordSize));
    EXPECT_EQ(loaded.pub(pub::dmCopies), 42);

    // A saved name is cut to 31 characters.
    ASSERT_TRUE(SaveFavoriteAs(store, w.access, std::u16string(40, u'n')));
    EXPECT_EQ(w.favoriteName(), std::u16string(31, u'n'));
}

TEST_F(FavoritesTest, AFullStoreTakesNoSaveNotEvenOverAName) {
    Fill(16);
    int count = 0;
    EXPECT_EQ(CheckFavoriteSave(store, u"New", count), SaveCheck::Full);
    EXPECT_EQ(CheckFavoriteSave(store, Name(3), count), SaveCheck::Full);

    // A file written elsewhere with more than the maximum is full as well.
    std::u16string path;
    ASSERT_TRUE(GetSettingsFilePath(path));
    auto document = LoadFile(path);
    CCfgFileLib lib;
    CfgObject* section = lib.FindChild(lib.FindChild(document->root.get(), "UIParam"), "savesetting");
    std::vector<BYTE> record(kFavoriteRecordSize, 0);
    ASSERT_TRUE(lib.AddChild(section, u"seventeenth", "binary", record.data(), kFavoriteRecordSize));
    ASSERT_TRUE(SaveFile(document.get()));
    ASSERT_EQ(store.GetCount(), 17);
    EXPECT_EQ(CheckFavoriteSave(store, u"New", count), SaveCheck::Full);
    EXPECT_EQ(count, 17);
}

TEST_F(FavoritesTest, TheLastFavoriteStays) {
    EXPECT_EQ(DeleteFavoriteNamed(store, u""), DeleteCheck::Empty);
    Fill(1);
    EXPECT_EQ(DeleteFavoriteNamed(store, Name(0)), DeleteCheck::LastOne);
    Fill(2);
    EXPECT_EQ(DeleteFavoriteNamed(store, u"Nobody"), DeleteCheck::NotFound);
    EXPECT_EQ(DeleteFavoriteNamed(store, u" " + Name(1)), DeleteCheck::Deleted);
    EXPECT_EQ(Names(store), std::vector<std::u16string>{Name(0)});
}

TEST_F(FavoritesTest, ApplyingLoadsAndNamesTheSettings) {
    Fill(2);
    w.setPub(pub::dmCopies, 77);
    w.setFavoriteName(u"Untitled");
    EXPECT_FALSE(ApplyFavoriteSettings(store, w.access, u"Missing", true));
    EXPECT_EQ(w.pub(pub::dmCopies), 77);
    EXPECT_EQ(w.favoriteName(), u"Untitled");
    ASSERT_TRUE(ApplyFavoriteSettings(store, w.access, Name(1), true));
    EXPECT_EQ(w.pub(pub::dmCopies), 2);
    EXPECT_EQ(w.favoriteName(), Name(1));
}

TEST_F(FavoritesTest, ADeletedCustomPaperFallsBackToTheCountrysPaper) {
    CCustomPaperStore papers;
    // Sixteen papers: the one in force is searched for among all of them.
    for (int i = 0; i < 16; ++i) {
        auto record = Paper(288 + i);
        ASSERT_TRUE(papers.Save(Name(i).c_str(), record.data(), kCustomPaperRecordSize));
    }
    const struct {
        int paper;
        bool metric;
        int expected;
    } cases[] = {{303, true, 303}, {288, false, 288}, {320, true, 9}, {320, false, 1}, {13, true, 13}};
    for (const auto& c : cases) {
        w.setPub(pub::dmPaperSize, c.paper);
        CheckCustomPaper(papers, w.access, c.metric);
        EXPECT_EQ(w.pub(pub::dmPaperSize), c.expected) << c.paper;
    }
    // Without any custom paper every custom id goes.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(papers.Delete(Name(i).c_str()));
    w.setPub(pub::dmPaperSize, 288);
    CheckCustomPaper(papers, w.access, true);
    EXPECT_EQ(w.pub(pub::dmPaperSize), 9);
}

TEST_F(FavoritesTest, ADeletedWatermarkBecomesTheFirstListed) {
    CWatermarkStore watermarks;
    auto setId = [&](int id) { Set(Get(w.access.privatePart, priv::WatermarkData), wm::Id, static_cast<std::int16_t>(id)); };
    auto id = [&] { return Get(ConstBytes(Get(w.access.privatePart, priv::WatermarkData)), wm::Id); };
    // An empty store lists the built-in records.
    const int builtIn = Get(ConstBytes(WatermarkDefault(1)), wm::Id);
    setId(builtIn);
    CheckWatermark(watermarks, w.access);
    EXPECT_EQ(id(), builtIn);
    setId(99);
    CheckWatermark(watermarks, w.access);
    EXPECT_EQ(id(), Get(ConstBytes(WatermarkDefault(0)), wm::Id));

    // A stored list replaces the built-in one.
    WatermarkRecord mine{};
    Set(Bytes(mine), wm::Id, 40);
    ASSERT_TRUE(watermarks.Save(u"Mine", mine.data(), kWatermarkRecordSize));
    setId(builtIn);
    CheckWatermark(watermarks, w.access);
    EXPECT_EQ(id(), 40);
}

TEST_F(FavoritesTest, DefaultsButtonTakesTheDefaultFavoritesBasics) {
    WorkingSettings defaults;
    defaults.setPub(pub::dmCopies, 3);
    defaults.setPub(pub::dmDuplex, 2);
    defaults.setPub(pub::dmPrintQuality, 1200);
    defaults.setPriv(priv::Opposite, 1);
    defaults.setPub(pub::dmPaperSize, 5);
    ASSERT_TRUE(store.Save(u"Default Settings", &defaults.access, kFavoriteRecordSize));

    ApplyDefaultFavorite(store, w.access, u"Default Settings", u"Default Settings", u"Untitled");
    EXPECT_EQ(w.pub(pub::dmCopies), 3);
    EXPECT_EQ(w.pub(pub::dmDuplex), 2);
    EXPECT_EQ(w.priv(priv::Duplex), 2);
    EXPECT_EQ(w.pub(pub::dmPrintQuality), 1200);
    EXPECT_EQ(w.priv(priv::Opposite), 1);
    EXPECT_NE(w.pub(pub::dmPaperSize), 5); // the paper is not a basic setting
    EXPECT_EQ(w.favoriteName(), u"Default Settings");

    // From another name the settings are untitled, cut to 23 characters.
    ApplyDefaultFavorite(store, w.access, u"Default Settings", u"Office", std::u16string(30, u'u'));
    EXPECT_EQ(w.favoriteName(), std::u16string(23, u'u'));
}

} // namespace
} // namespace printprops
