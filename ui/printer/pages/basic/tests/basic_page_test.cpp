// The Basic page and its favourites, driven by the test user on a real
// document sheet opened through the spooler.
#include <gtest/gtest.h>

#include <vector>

#include "cfgfile/settings_store.h"
#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"
#include "working_settings.h"

namespace {

using namespace devmode;
using platform::TestUser;

constexpr int kBasic = 0;
constexpr int kPaper = 1;
constexpr int kLayout = 2;

HWND Item(HWND sheet, int id) { return TestUser::PageItem(sheet, id); }

std::vector<std::u16string> BoxTexts(const TestUser& user) {
    std::vector<std::u16string> texts;
    for (const auto& box : user.MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

class BasicPageTest : public testing::Test {
protected:
    void Open(DWORD country = 49) {
        m = std::make_unique<PrintPropsMachine>(country);
        ASSERT_TRUE(m->ok()) << m->installError();
        printer = m->Open();
        out.assign(kDevmodeSize, 0);
    }
    // Runs the sheet; OK commits into `out`.
    LONG Run(const SheetAction& act) { return RunDocumentSheet(printer, act, AsDevmode(out)); }
    int Out(I16Field f) const { return Get(ConstBytes(out), f); }
    int OutPrivate(I16Field f) const { return Get(ConstBytes(out).subspan(kPublicSize), f); }
    // A favourite stored before the sheet opens, as another sheet would have.
    void StoreFavorite(const std::u16string& name, int paper) {
        printprops_test::WorkingSettings w;
        w.setPub(pub::dmPaperSize, paper);
        w.setFavoriteName(name);
        printprops::CFavoriteStore store;
        ASSERT_TRUE(store.Init());
        ASSERT_TRUE(store.Save(name.c_str(), &w.access, printprops::kFavoriteRecordSize));
    }

    std::unique_ptr<PrintPropsMachine> m;
    HANDLE printer = nullptr;
    std::vector<BYTE> out;
};

TEST_F(BasicPageTest, ReverseOrderTakesTwoSidedPrintingAway) {
    Open();
    EXPECT_EQ(Run([&](HWND sheet, TestUser& user) {
                  for (int id : {IDC_BASIC_NO_DUPLEX, IDC_BASIC_LONG_EDGE, IDC_BASIC_SHORT_EDGE, IDC_BASIC_MANUAL_DUPLEX})
                      EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, id))) << id;
                  EXPECT_FALSE(TestUser::IsVisible(Item(sheet, IDC_BASIC_MEDIA_ICON)));
                  ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_REVERSE)));
                  EXPECT_EQ(TestUser::CheckState(Item(sheet, IDC_BASIC_REVERSE)), BST_CHECKED);
                  for (int id : {IDC_BASIC_NO_DUPLEX, IDC_BASIC_LONG_EDGE, IDC_BASIC_SHORT_EDGE, IDC_BASIC_MANUAL_DUPLEX})
                      EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, id))) << id;
                  EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_BASIC_MEDIA_ICON)));
                  EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_BASIC_MEDIA_ICON)), u"Reverse order prints one-sided.");
                  EXPECT_EQ(TestUser::Text(Item(sheet, IDC_BASIC_FAVORITES)), u"Untitled");
                  user.PressSheetButton(sheet, IDOK);
              }),
              IDOK);
    EXPECT_EQ(OutPrivate(priv::Opposite), 1);
    EXPECT_EQ(Out(pub::dmDuplex), 1);
}

TEST_F(BasicPageTest, TwoSidedPrintingLocksThePaperPagesMediaList) {
    Open();
    EXPECT_EQ(Run([&](HWND sheet, TestUser& user) {
                  ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_LONG_EDGE)));
                  user.ChoosePage(sheet, kPaper);
                  EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_PAPER_MEDIA)));
                  EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_PAPER_MEDIA_ICON)));
                  user.ChoosePage(sheet, kBasic);
                  ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_NO_DUPLEX)));
                  user.ChoosePage(sheet, kPaper);
                  EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_PAPER_MEDIA)));
                  EXPECT_FALSE(TestUser::IsVisible(Item(sheet, IDC_PAPER_MEDIA_ICON)));
                  user.PressSheetButton(sheet, IDCANCEL);
              }),
              IDCANCEL);
}

TEST_F(BasicPageTest, PosterAndTwoSidedPrintingExcludeEachOther) {
    Open();
    // Two-sided first: the poster is refused and one page per sheet stays.
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_LONG_EDGE)));
        ASSERT_TRUE(user.ChoosePage(sheet, kLayout));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"Poster 2 x 2"));
        EXPECT_EQ(BoxTexts(user), std::vector<std::u16string>{
                                      u"Poster printing cannot be combined with two-sided printing."});
        EXPECT_EQ(TestUser::Text(Item(sheet, IDC_LAYOUT_PAGES)), u"1 page");
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_LAYOUT_BORDER)));
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Out(pub::dmDuplex), 2);
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 1);
    EXPECT_EQ(OutPrivate(priv::PageBorder), 0);
    EXPECT_EQ(OutPrivate(priv::PageOrder), 0);

    // The poster first: two-sided printing is out of reach, and its tip says why.
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_NO_DUPLEX)));
        ASSERT_TRUE(user.ChoosePage(sheet, kLayout));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"Poster 2 x 2"));
        ASSERT_TRUE(user.ChoosePage(sheet, kBasic));
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_LONG_EDGE)));
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_MANUAL_DUPLEX)));
        EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_BASIC_MEDIA_ICON)), u"Poster printing is one-sided.");
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Out(pub::dmDuplex), 1);
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 22);
}

TEST_F(BasicPageTest, ManualDuplexIsKeptAsPublicSimplex) {
    Open();
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.SetCheck(Item(sheet, IDC_BASIC_MANUAL_DUPLEX), BST_CHECKED));
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_REVERSE)));
        EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_BASIC_DUPLEX_ICON)));
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Out(pub::dmDuplex), 1);
    EXPECT_EQ(OutPrivate(priv::Duplex), 5);
}

TEST_F(BasicPageTest, AChangeOnAnotherPageMakesTheSettingsUntitled) {
    Open();
    Run([&](HWND sheet, TestUser& user) {
        EXPECT_EQ(TestUser::Text(Item(sheet, IDC_BASIC_FAVORITES)), u"Default Settings");
        ASSERT_TRUE(user.ChoosePage(sheet, kLayout));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"2 pages"));
        ASSERT_TRUE(user.ChoosePage(sheet, kBasic));
        EXPECT_EQ(TestUser::Text(Item(sheet, IDC_BASIC_FAVORITES)), u"Untitled");
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(BasicPageTest, CopiesTypedAndStepped) {
    Open();
    Run([&](HWND sheet, TestUser& user) {
        HWND copies = Item(sheet, IDC_BASIC_COPIES);
        // 0 is accepted while typing and becomes 1 when the field is left.
        ASSERT_TRUE(user.Replace(copies, u"0"));
        EXPECT_EQ(TestUser::Text(copies), u"0");
        ASSERT_TRUE(user.Focus(Item(sheet, IDC_BASIC_COLLATE)));
        EXPECT_EQ(TestUser::Text(copies), u"1");
        ASSERT_TRUE(user.Replace(copies, u"2"));
        ASSERT_TRUE(user.Spin(Item(sheet, IDC_BASIC_COPIES_SPIN), 1));
        EXPECT_EQ(TestUser::Text(copies), u"3");
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Out(pub::dmCopies), 3);
}

// The favourite named by string 4011 brings back the country's paper.
TEST_F(BasicPageTest, TheCountryPaperFavoriteRestoresA4OrLetter) {
    const struct {
        DWORD country;
        int paper, width, length;
    } countries[] = {{49, 9, 2100, 2970}, {1, 1, 2159, 2794}};
    for (const auto& c : countries) {
        Open(c.country);
        StoreFavorite(u"Paper of My Country", 5);
        Run([&](HWND sheet, TestUser& user) {
            ASSERT_TRUE(user.Choose(Item(sheet, IDC_BASIC_FAVORITES), u"Paper of My Country"));
            EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_SAVE)));
            EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_DELETE)));
            user.PressSheetButton(sheet, IDOK);
        });
        EXPECT_EQ(Out(pub::dmPaperSize), c.paper) << c.country;
        EXPECT_EQ(Out(pub::dmPaperWidth), c.width) << c.country;
        EXPECT_EQ(Out(pub::dmPaperLength), c.length) << c.country;
        m.reset();
    }
}

TEST_F(BasicPageTest, FavoritesListSaveOverwriteAndFull) {
    Open();
    Run([&](HWND sheet, TestUser& user) {
        HWND combo = Item(sheet, IDC_BASIC_FAVORITES);
        // An empty store lists the defaults first.
        EXPECT_EQ(TestUser::Items(combo), std::vector<std::u16string>{u"Default Settings"});
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_DELETE)));
        for (const char16_t* name : {u"Office", u"Draft"}) {
            ASSERT_TRUE(user.Replace(combo, name));
            EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_SAVE)));
            ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_SAVE)));
        }
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_BASIC_DELETE)));
        // Overwriting asks and moves the favourite to the end.
        ASSERT_TRUE(user.Replace(combo, u"Office"));
        user.AnswerMessageBox(IDYES);
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_SAVE)));
        EXPECT_EQ(BoxTexts(user), std::vector<std::u16string>{u"A favorite of this name exists. Replace it?"});
        EXPECT_EQ(TestUser::Items(combo), (std::vector<std::u16string>{u"Default Settings", u"Draft", u"Office"}));
        // A name with forbidden characters loses them as it is typed.
        ASSERT_TRUE(user.Replace(combo, u"a.b"));
        EXPECT_EQ(TestUser::Text(combo), u"ab");
        user.PressSheetButton(sheet, IDCANCEL);
    });
    // Thirteen more fill the store: the next save is refused.
    for (int i = 0; i < 13; ++i)
        StoreFavorite(u"fav " + platform::ToUtf16(std::to_string(i)), 9);
    Run([&](HWND sheet, TestUser& user) {
        HWND combo = Item(sheet, IDC_BASIC_FAVORITES);
        EXPECT_EQ(TestUser::Items(combo).size(), 16u);
        ASSERT_TRUE(user.Replace(combo, u"Office"));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_SAVE)));
        EXPECT_EQ(BoxTexts(user), std::vector<std::u16string>{u"No more favorites can be saved. Delete one first."});
        user.PressSheetButton(sheet, IDCANCEL);
    });
    printprops::CFavoriteStore store;
    EXPECT_EQ(store.GetCount(), 16);
}

TEST_F(BasicPageTest, TheLastFavoriteCannotBeDeleted) {
    Open();
    Run([&](HWND sheet, TestUser& user) {
        HWND combo = Item(sheet, IDC_BASIC_FAVORITES);
        ASSERT_TRUE(user.Replace(combo, u"Office"));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_SAVE)));
        // Another sheet removes the defaults meanwhile: one favourite is left.
        printprops::CFavoriteStore store;
        ASSERT_TRUE(store.Delete(u"Default Settings"));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_BASIC_DELETE)));
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(user.MessageBoxes()[0].text, u"The default settings can not be deleted");
        EXPECT_EQ(user.MessageBoxes()[0].caption, u"Error");
        EXPECT_EQ(store.GetCount(), 1);
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

} // namespace
