// The custom paper dialog played by the test user: clamped sizes, units,
// names, saving up to 16 papers, deleting and Cancel.
#include <gtest/gtest.h>

#include "cfgfile/settings_store.h"
#include "devmode/devmode_layout.h"
#include "pages/paper/custom_paper_store.h"
#include "platform/controls.h"
#include "paper_sheet.h"
#include "platform/dialogs.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "resources/printprops_ids.h"
#include "platform_testing/dialog_layout.h"

namespace {

using namespace devmode;
using platform::TestUser;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

using CustomPaperDialogTest = PaperSheetTest;

TEST_F(CustomPaperDialogTest, SizesOutsideTheLimitsTakeTheNearerLimit) {
    RunDialog([](HWND dialog, TestUser& user) {
        EXPECT_TRUE(platform_testing::CheckDialogLayout(dialog).empty()) << "its texts fit";
        HWND width = Item(dialog, IDC_CPAPER_WIDTH);
        HWND length = Item(dialog, IDC_CPAPER_LENGTH);
        EXPECT_EQ(TestUser::Text(width), u"210.0");
        EXPECT_EQ(TestUser::Text(length), u"297.0");
        struct Case {
            const char16_t* typed;
            const char16_t* shown;
        };
        for (const Case c : {Case{u"300", u"216.0"}, Case{u"50", u"75.0"}, Case{u"100", u"100.0"}}) {
            ASSERT_TRUE(user.Replace(width, c.typed));
            ASSERT_TRUE(user.Focus(length));
            EXPECT_EQ(TestUser::Text(width), c.shown) << platform::ToUtf8(c.typed);
        }
        // A field left empty takes the minimum.
        ASSERT_TRUE(user.Replace(width, u""));
        ASSERT_TRUE(user.PressKey(width, VK_BACK));
        EXPECT_EQ(TestUser::Text(width), u"");
        ASSERT_TRUE(user.Focus(length));
        EXPECT_EQ(TestUser::Text(width), u"75.0");
        EXPECT_EQ(TestUser::Text(Item(dialog, IDC_CPAPER_NAME)), u"Untitled");
        EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_CPAPER_SAVE)));
        user.Click(Item(dialog, IDCANCEL));
    });
}

TEST_F(CustomPaperDialogTest, SavingWritesTheRecordAndPutsItInForce) {
    EXPECT_EQ(RunDialog([](HWND dialog, TestUser& user) {
                  HWND name = Item(dialog, IDC_CPAPER_NAME);
                  ASSERT_TRUE(user.Replace(name, u"Card"));
                  EXPECT_TRUE(TestUser::IsEnabled(Item(dialog, IDC_CPAPER_SAVE)));
                  EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_CPAPER_DELETE)));
                  user.Click(Item(dialog, IDOK));
              }),
              1);
    CustomPaperRecord stored{};
    ASSERT_TRUE(printprops::CCustomPaperStore().Load(u"Card", stored.data(), 72));
    CustomPaper expected = DefaultCustomPaper(u"Card", 288, PaperUnit::Millimetres);
    EXPECT_EQ(stored, EncodeCustomPaper(expected)) << "210 x 297 mm: 4,961 x 7,016 and 4,960.63 x 7,015.748 pixels";
    EXPECT_EQ(Public(pub::dmPaperSize), 288);
    EXPECT_EQ(Public(pub::dmPaperWidth), 2100);
    EXPECT_EQ(Public(pub::dmPaperLength), 2970);
}

TEST_F(CustomPaperDialogTest, NamesTheStoreCannotTake) {
    RunDialog([](HWND dialog, TestUser& user) {
        HWND name = Item(dialog, IDC_CPAPER_NAME);
        HWND save = Item(dialog, IDC_CPAPER_SAVE);
        ASSERT_TRUE(user.Replace(name, u"abcdefghijklmnopq"));
        EXPECT_EQ(TestUser::Text(name), u"abcdefghijklmnop") << "16 characters at most";
        ASSERT_TRUE(user.Replace(name, u"A4"));
        EXPECT_FALSE(TestUser::IsEnabled(save)) << "a fixed paper's name";
        ASSERT_TRUE(user.Replace(name, u"a/b"));
        EXPECT_EQ(TestUser::Text(name), u"ab");
        ASSERT_TRUE(user.Replace(name, u"Untitled"));
        EXPECT_FALSE(TestUser::IsEnabled(save));
        user.Click(Item(dialog, IDCANCEL));
    });
    EXPECT_EQ(printprops::CCustomPaperStore().GetCount(), 0);
}

TEST_F(CustomPaperDialogTest, ASeventeenthPaperIsRefused) {
    for (int i = 0; i < 16; ++i) {
        StorePaper(u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + i)), 3000, 4000, 288 + i, 1);
    }
    std::vector<platform::MessageBoxRecord> boxes;
    RunDialog([&](HWND dialog, TestUser& user) {
        EXPECT_EQ(TestUser::Items(Item(dialog, IDC_CPAPER_NAME)).size(), 16u);
        ASSERT_TRUE(user.Replace(Item(dialog, IDC_CPAPER_NAME), u"Seventeen"));
        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_SAVE)));
        boxes = user.MessageBoxes();
        user.Click(Item(dialog, IDCANCEL));
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"16 custom paper sizes are stored already. Delete one before you save another.");
    EXPECT_EQ(printprops::CCustomPaperStore().GetCount(), 16);
    EXPECT_EQ(Public(pub::dmPaperSize), 9);
}

TEST_F(CustomPaperDialogTest, ReplacingAPaperAsksFirst) {
    StorePaper(u"Card", 3000, 4000, 290, 1);
    RunDialog([](HWND dialog, TestUser& user) {
        ASSERT_TRUE(user.Replace(Item(dialog, IDC_CPAPER_WIDTH), u"100"));
        ASSERT_TRUE(user.Focus(Item(dialog, IDC_CPAPER_LENGTH)));
        ASSERT_TRUE(user.Replace(Item(dialog, IDC_CPAPER_NAME), u"Card"));
        user.AnswerMessageBox(IDNO);
        user.AnswerMessageBox(IDYES);
        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_SAVE)));
        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_SAVE)));
        EXPECT_EQ(user.MessageBoxes().size(), 2u);
        user.Click(Item(dialog, IDOK));
    });
    const std::optional<CustomPaper> card = FindStoredCustomPaper(290);
    ASSERT_TRUE(card.has_value()) << "the replaced paper keeps its id";
    EXPECT_EQ(card->width, 2362);
    EXPECT_EQ(Public(pub::dmPaperSize), 290);
    EXPECT_EQ(Public(pub::dmPaperWidth), 1000);
}

TEST_F(CustomPaperDialogTest, DeletingThePaperInForceThenCancelLeavesTheUnitsPaper) {
    struct Case {
        int unit;
        short paper;
    };
    for (const Case c : {Case{1, 9}, Case{2, 1}}) {
        SCOPED_TRACE(c.unit);
        StorePaper(u"Card", 3000, 4000, 288, c.unit);
        SetPublic(pub::dmPaperSize, 288);
        RunDialog([](HWND dialog, TestUser& user) {
            EXPECT_EQ(TestUser::Text(Item(dialog, IDC_CPAPER_NAME)), u"Card");
            ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_DELETE)));
            EXPECT_TRUE(TestUser::Items(Item(dialog, IDC_CPAPER_NAME)).empty());
            user.Click(Item(dialog, IDCANCEL));
        });
        EXPECT_EQ(Public(pub::dmPaperSize), c.paper);
        EXPECT_FALSE(FindStoredCustomPaper(288).has_value());
    }
}

TEST_F(CustomPaperDialogTest, CancelPutsBackWhatAPickChanged) {
    StorePaper(u"Card", 3000, 4000, 288, 1);
    StorePaper(u"Tag", 1800, 3600, 289, 2);
    RunDialog([](HWND dialog, TestUser& user) {
        ASSERT_TRUE(user.Choose(Item(dialog, IDC_CPAPER_NAME), u"Tag"));
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_CPAPER_INCH)), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(TestUser::Text(Item(dialog, IDC_CPAPER_WIDTH)), u"3.00");
        EXPECT_EQ(TestUser::Text(Item(dialog, IDC_CPAPER_WIDTH_UNIT)), u"in");
        user.Click(Item(dialog, IDCANCEL));
    });
    EXPECT_EQ(Public(pub::dmPaperSize), 9);
    EXPECT_EQ(Public(pub::dmPaperWidth), 2100);
}

TEST_F(CustomPaperDialogTest, UnitsAndDefaults) {
    StorePaper(u"Long", 5102.362, 8409.449, 288, 1);
    SetPublic(pub::dmPaperSize, 288);
    platform::MachineSettings settings = platform::GetMachineSettings();
    settings.country = 1; // inches
    platform::SetMachineSettings(settings);
    RunDialog([](HWND dialog, TestUser& user) {
        HWND width = Item(dialog, IDC_CPAPER_WIDTH);
        HWND length = Item(dialog, IDC_CPAPER_LENGTH);
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_CPAPER_MM)), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(TestUser::Text(length), u"356.0");
        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_INCH)));
        EXPECT_EQ(TestUser::Text(width), u"8.50");
        EXPECT_EQ(TestUser::Text(length), u"14.00") << "not 14.02";
        EXPECT_EQ(TestUser::Text(Item(dialog, IDC_CPAPER_LENGTH_RANGE)), u"5.83 - 14.00");

        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_MM)));
        ASSERT_TRUE(user.Replace(width, u"80"));
        ASSERT_TRUE(user.Focus(length));
        ASSERT_TRUE(user.Click(Item(dialog, IDC_CPAPER_DEFAULTS)));
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_CPAPER_INCH)), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(TestUser::Text(width), u"8.50");
        EXPECT_EQ(TestUser::Text(length), u"14.00");
        ASSERT_TRUE(user.Spin(Item(dialog, IDC_CPAPER_WIDTH_SPIN), -2));
        EXPECT_EQ(TestUser::Text(width), u"8.48");
        ASSERT_TRUE(user.Spin(Item(dialog, IDC_CPAPER_LENGTH_SPIN), 1));
        EXPECT_EQ(TestUser::Text(length), u"14.00") << "a step past the limit changes nothing";
        user.Click(Item(dialog, IDCANCEL));
    });
}

} // namespace
