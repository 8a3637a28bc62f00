// The Layout page driven by the test user on a real document sheet.
#include <gtest/gtest.h>

#include <vector>

#include "devmode/devmode_layout.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "resources/printprops_ids.h"
#include "sheet_fixture.h"

namespace {

using namespace devmode;
using platform::TestUser;

// The page number passed to ChoosePage to bring up the Layout page.
constexpr int kLayout = 2;

// Looks up a control on the sheet's current page rather than on the sheet window itself.
HWND Item(HWND sheet, int id) { return TestUser::PageItem(sheet, id); }

class LayoutPageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        printer = m.Open();
    }
    // Runs the sheet on the Layout page; OK commits into `out`.
    LONG Run(const SheetAction& act) {
        return RunDocumentSheet(
            printer,
            [&](HWND sheet, TestUser& user) {
                ASSERT_TRUE(user.ChoosePage(sheet, kLayout));
                act(sheet, user);
            },
            AsDevmode(out));
    }
    // The private part starts kPublicSize bytes into the committed device mode.
    int OutPrivate(I16Field f) const { return Get(ConstBytes(out).subspan(kPublicSize), f); }

    PrintPropsMachine m;
    HANDLE printer = nullptr;
    // A zeroed buffer of the full device mode size, given to the sheet as the destination for OK.
    std::vector<BYTE> out = std::vector<BYTE>(kDevmodeSize, 0);
};

// Zoom 150 followed by 4 pages gives a single warning box, keeps 1 page and leaves zoom editable.
// At zoom 100 the same choice is taken without a new box. Zoom is then shown disabled with its
// tip, and the order and border lists become enabled.
TEST_F(LayoutPageTest, ZoomAndPagesPerSheetExcludeEachOther) {
    Run([&](HWND sheet, TestUser& user) {
        HWND zoom = Item(sheet, IDC_LAYOUT_ZOOM);
        HWND pages = Item(sheet, IDC_LAYOUT_PAGES);
        EXPECT_EQ(TestUser::Text(zoom), u"100");
        EXPECT_FALSE(TestUser::IsEnabled(Item(sheet, IDC_LAYOUT_ORDER)));
        ASSERT_TRUE(user.Replace(zoom, u"150"));
        ASSERT_TRUE(user.Choose(pages, u"4 pages"));
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(user.MessageBoxes()[0].text, u"Several pages per sheet need a zoom of 100%.");
        EXPECT_EQ(user.MessageBoxes()[0].caption, u"Settings Conflict");
        EXPECT_EQ(user.MessageBoxes()[0].type & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(TestUser::Text(pages), u"1 page");
        EXPECT_TRUE(TestUser::IsEnabled(zoom));

        // At 100 it is taken; the zoom field then shows 100, disabled, and says why.
        ASSERT_TRUE(user.Replace(zoom, u"100"));
        ASSERT_TRUE(user.Choose(pages, u"4 pages"));
        EXPECT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(TestUser::Text(zoom), u"100");
        EXPECT_FALSE(TestUser::IsEnabled(zoom));
        EXPECT_TRUE(TestUser::IsVisible(Item(sheet, IDC_LAYOUT_ZOOM_ICON)));
        EXPECT_EQ(TestUser::TooltipText(Item(sheet, IDC_LAYOUT_ZOOM_ICON)), u"Pages per sheet set their own size.");
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_LAYOUT_ORDER)));
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_LAYOUT_BORDER)));
        user.PressSheetButton(sheet, IDOK);
    });
    // MultipleUp 4 writes PageOrder 2, the first of the four orders. The change also names the
    // settings "Untitled".
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 4);
    EXPECT_EQ(OutPrivate(priv::Zoom), 100);
    EXPECT_EQ(OutPrivate(priv::PageOrder), 2);
    EXPECT_EQ(Get(ConstBytes(out).subspan(kPublicSize), priv::FavoriteName), u"Untitled");
}

// Choosing 9 pages fills the four-order list with the first entry selected. Picking the thin
// border writes PageBorder 1, and picking position 3 writes position plus 2.
TEST_F(LayoutPageTest, NinePagesStartAtTheFirstOfFourOrders) {
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"9 pages"));
        HWND order = Item(sheet, IDC_LAYOUT_ORDER);
        EXPECT_EQ(TestUser::Items(order), (std::vector<std::u16string>{u"Right, then down", u"Down, then right",
                                                                       u"Left, then down", u"Down, then left"}));
        EXPECT_EQ(TestUser::Selection(order), 0);
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_BORDER), u"Thin line"));
        // The fourth order is PageOrder 5.
        ASSERT_TRUE(user.Choose(order, 3));
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 9);
    EXPECT_EQ(OutPrivate(priv::PageOrder), 5);
    EXPECT_EQ(OutPrivate(priv::PageBorder), 1);
}

// At 2 pages, choosing order 1 and then landscape refills the order list with the landscape texts
// and selects entry 0. The committed PageOrder is therefore 0, with dmOrientation 2.
TEST_F(LayoutPageTest, TurningTwoPagesPerSheetSwapsTheOrders) {
    Run([&](HWND sheet, TestUser& user) {
        HWND order = Item(sheet, IDC_LAYOUT_ORDER);
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"2 pages"));
        EXPECT_EQ(TestUser::Items(order), (std::vector<std::u16string>{u"Left to right", u"Right to left"}));
        ASSERT_TRUE(user.Choose(order, 1));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_LAYOUT_LANDSCAPE)));
        EXPECT_EQ(TestUser::Items(order), (std::vector<std::u16string>{u"Top to bottom", u"Bottom to top"}));
        EXPECT_EQ(TestUser::Selection(order), 0);
        EXPECT_EQ(TestUser::CheckState(Item(sheet, IDC_LAYOUT_LANDSCAPE)), static_cast<UINT>(BST_CHECKED));
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Get(ConstBytes(out), pub::dmOrientation), 2);
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 2);
    EXPECT_EQ(OutPrivate(priv::PageOrder), 0);
}

// Landscape, 2 pages and a thin border are all undone by the page's Defaults button. The sheet
// shows 1 page with zoom editable again, and commits portrait, MultipleUp 1, PageBorder 0 and Zoom
// 100.
TEST_F(LayoutPageTest, DefaultsBringBackOnePagePortrait) {
    Run([&](HWND sheet, TestUser& user) {
        ASSERT_TRUE(user.Click(Item(sheet, IDC_LAYOUT_LANDSCAPE)));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_PAGES), u"2 pages"));
        ASSERT_TRUE(user.Choose(Item(sheet, IDC_LAYOUT_BORDER), u"Thin line"));
        ASSERT_TRUE(user.Click(Item(sheet, IDC_PAGE_DEFAULTS)));
        EXPECT_EQ(TestUser::Text(Item(sheet, IDC_LAYOUT_PAGES)), u"1 page");
        EXPECT_TRUE(TestUser::IsEnabled(Item(sheet, IDC_LAYOUT_ZOOM)));
        user.PressSheetButton(sheet, IDOK);
    });
    EXPECT_EQ(Get(ConstBytes(out), pub::dmOrientation), 1);
    EXPECT_EQ(OutPrivate(priv::MultipleUp), 1);
    EXPECT_EQ(OutPrivate(priv::PageBorder), 0);
    EXPECT_EQ(OutPrivate(priv::Zoom), 100);
}

} // namespace
