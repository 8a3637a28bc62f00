// The Paper page played by the test user: paper, feed direction, media
// against two-sided printing, sources, the custom papers' texts, defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "pages/basic/basic_page.h"
#include "pages/paper/paper_page.h"
#include "paper_sheet.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/text.h"
#include "platform/paths.h"
#include "platform/property_sheets.h"
#include "resources/printprops_ids.h"

namespace {

using namespace devmode;
using platform::TestUser;

HWND Item(HWND sheet, int id) { return TestUser::PageItem(sheet, id); }

using PaperPageTest = PaperSheetTest;

TEST_F(PaperPageTest, OnlyA5EnablesTheFeedDirection) {
    RunSheet([&](HWND sheet, TestUser& user) {
        struct Case {
            const char16_t* paper;
            bool selectable;
        };
        for (const Case c : {Case{u"A5", true}, Case{u"Letter", false}, Case{u"A5", true}, Case{u"Envelope DL", false}}) {
            SCOPED_TRACE(platform::ToUtf8(c.paper));
            ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_SIZE), c.paper));
            EXPECT_EQ(TestUser::IsEnabled(Item(sheet, IDC_PAPER_FEED_NORMAL)), c.selectable);
            EXPECT_EQ(TestUser::IsEnabled(Item(sheet, IDC_PAPER_FEED_ROTATED)), c.selectable);
            EXPECT_EQ(TestUser::IsVisible(Item(sheet, IDC_PAPER_FEED_ICON)), !c.selectable);
            if (c.selectable) {
                ASSERT_TRUE(user.Click(Item(sheet, IDC_PAPER_FEED_ROTATED)));
                EXPECT_EQ(Private(priv::FeedOrient), 2);
                EXPECT_EQ(TestUser::CheckState(Item(sheet, IDC_PAPER_FEED_ROTATED)), static_cast<UINT>(BST_CHECKED));
            } else {
                EXPECT_EQ(Private(priv::FeedOrient), 1) << "any other paper feeds normally";
                EXPECT_EQ(TestUser::CheckState(Item(sheet, IDC_PAPER_FEED_NORMAL)), static_cast<UINT>(BST_CHECKED));
                EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_PAPER_FEED_ICON)),
                          u"Only A5 paper can be fed long edge first.");
            }
        }
        EXPECT_EQ(Get(context->settings.privatePart, priv::FavoriteName), u"Untitled");
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(PaperPageTest, AnEnvelopeForcesManualFeed) {
    RunSheet([&](HWND sheet, TestUser& user) {
        HWND source = Item(sheet, IDC_PAPER_SOURCE);
        EXPECT_TRUE(TestUser::IsEnabled(source));
        EXPECT_FALSE(TestUser::IsVisible(Item(sheet, IDC_PAPER_SOURCE_ICON)));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_SIZE), u"Envelope DL"));
        EXPECT_EQ(TestUser::Selection(source), 1);
        EXPECT_FALSE(TestUser::IsEnabled(source));
        EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_PAPER_SOURCE_ICON)));
        EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_PAPER_SOURCE_ICON)), u"Envelopes and postcards are fed by hand.");
        EXPECT_EQ(Private(priv::SourceTray), 1);
        EXPECT_EQ(Public(pub::dmDefaultSource), 4);

        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_SIZE), u"A4"));
        EXPECT_TRUE(TestUser::IsEnabled(source));
        EXPECT_EQ(Private(priv::SourceTray), 1) << "the tray stays where the envelope put it";
        ASSERT_TRUE(user.Choose(source, u"Tray 1"));
        EXPECT_EQ(Private(priv::SourceTray), 2);
        EXPECT_EQ(Public(pub::dmDefaultSource), 1);
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(PaperPageTest, TwoSidedPrintingRefusesTransparenciesButTakesEnvelopes) {
    SetPublic(pub::dmDuplex, 2);
    std::vector<platform::MessageBoxRecord> boxes;
    RunSheet([&](HWND sheet, TestUser& user) {
        HWND media = Item(sheet, IDC_PAPER_MEDIA);
        ASSERT_TRUE(user.Choose(media, u"Transparency"));
        boxes = user.MessageBoxes();
        EXPECT_EQ(TestUser::Selection(media), 0) << "plain paper is chosen again";
        EXPECT_FALSE(TestUser::IsEnabled(media));
        EXPECT_EQ(Media(), 1);
        EXPECT_EQ(Public(pub::dmDuplex), 2);
        user.PressSheetButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Settings Conflict");
    EXPECT_EQ(boxes[0].text.rfind(u"Transparency", 0), 0u) << platform::ToUtf8(boxes[0].text);

    RunSheet([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_MEDIA), u"Envelope"));
        EXPECT_TRUE(user.MessageBoxes().empty());
        EXPECT_EQ(Media(), 263);
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(PaperPageTest, ThickPaperTurnsTwoSidedPrintingOff) {
    RunSheet([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_MEDIA), u"Thick Paper"));
        auto* basic = static_cast<BasicPage*>(FindPageState(PageSlot::Basic));
        ASSERT_NE(basic, nullptr);
        EXPECT_EQ(basic->duplexAvailable, 0);
        EXPECT_EQ(Public(pub::dmDuplex), 1);
        EXPECT_EQ(Media(), 259);
        EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_PAPER_SOURCE)), 1);
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_PAPER_SOURCE)));
        EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_PAPER_SOURCE_ICON)), u"This media type is fed by hand.");

        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_MEDIA), u"Plain Paper"));
        EXPECT_EQ(basic->duplexAvailable, 1);
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_PAPER_SOURCE)));
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(PaperPageTest, CustomPapersFollowTheFixedOnesInTheirUnits) {
    StorePaper(u"Form", 4961, 7016, 288, 1);
    StorePaper(u"Strip", 1800, 8409.449, 300, 2); // 356 mm long, kept in inches
    std::vector<std::u16string> items;
    RunSheet([&](HWND sheet, TestUser& user) {
        items = TestUser::Items(Item(sheet, IDC_PAPER_SIZE));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_SIZE), u"Strip(3.00 × 14.00 in)"));
        EXPECT_EQ(Public(pub::dmPaperSize), 300);
        EXPECT_EQ(Public(pub::dmPaperWidth), 762);
        EXPECT_EQ(Public(pub::dmPaperLength), 3560);
        user.PressSheetButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[0], u"Letter");
    EXPECT_EQ(items[28], u"Form(210.0 × 297.0 mm)");
    EXPECT_EQ(items[29], u"Strip(3.00 × 14.00 in)");

    SetDecimalComma();
    RunSheet([&](HWND sheet, TestUser& user) {
        items = TestUser::Items(Item(sheet, IDC_PAPER_SIZE));
        user.PressSheetButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[28], u"Form(210,0 × 297,0 mm)");
    EXPECT_EQ(items[29], u"Strip(3,00 × 14,00 in)");
}

TEST_F(PaperPageTest, DefaultsChangeNothingAtDefaultsAndWriteTheAutomaticSource) {
    RunSheet([&](HWND sheet, TestUser& user) {
        HWND apply = GetDlgItem(sheet, IDC_APPLY_BUTTON);
        ASSERT_TRUE(user.Click(Item(sheet, IDC_PAPER_DEFAULTS)));
        EXPECT_FALSE(TestUser::IsEnabled(apply)) << "no PSM_CHANGED at the defaults";
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_SIZE), u"Envelope DL"));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_PAPER_MEDIA), u"Labels"));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_PAPER_DEFAULTS)));
        EXPECT_EQ(Public(pub::dmPaperSize), 9);
        EXPECT_EQ(Media(), 1);
        EXPECT_EQ(Private(priv::SourceTray), 0);
        EXPECT_EQ(Public(pub::dmDefaultSource), 7);
        EXPECT_EQ(TestUser::Selection(Item(sheet, IDC_PAPER_SIZE)), 1);
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_PAPER_SOURCE)));
        EXPECT_TRUE(TestUser::IsEnabled(apply));
        user.PressSheetButton(sheet, IDCANCEL);
    });
}

TEST_F(PaperPageTest, ASettingsFileThatCannotBePreparedIsReported) {
    const auto appData = m.machine().host(u"C:\\Users\\User\\AppData\\Roaming");
    std::filesystem::remove_all(appData);
    std::ofstream(appData) << "not a folder";
    std::vector<platform::MessageBoxRecord> boxes;
    RunSheet([&](HWND sheet, TestUser& user) {
        boxes = user.MessageBoxes();
        EXPECT_TRUE(TestUser::Items(Item(sheet, IDC_PAPER_SIZE)).empty());
        user.PressSheetButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Initialize paper error.");
    EXPECT_EQ(boxes[0].caption, u"Paper");
    EXPECT_EQ(boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
}

} // namespace
