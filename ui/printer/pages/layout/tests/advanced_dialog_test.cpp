// The advanced options dialog, played by the test user over a UI context.
#include <gtest/gtest.h>

#include "devmode/devmode_layout.h"
#include "model/process_state.h"
#include "pages/layout/advanced_dialog.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"
#include "plugin/ui_context.h"
#include "plugin_fixture.h"
#include "resources/printprops_ids.h"
#include "platform_testing/dialog_layout.h"

namespace {

using namespace devmode;
using platform::TestUser;

// Counts the PSM_CHANGED messages the owner window receives; SetUp resets it for each test.
int gChanged = 0;

// The owner's window procedure counts PSM_CHANGED and answers 0; every other message goes to
// DefWindowProcW.
LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) {
        ++gChanged;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each test gets a freshly installed machine, a UI context on the opened printer and a visible
// popup window that owns the dialog.
class AdvancedTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m.ok()) << m.installError();
        // The context is created with a null second argument.
        context.reset(CreateUiContext(m.Open(), nullptr));
        ASSERT_TRUE(context);
        WNDCLASSEXW ownerClass{};
        ownerClass.cbSize = sizeof ownerClass;
        ownerClass.lpfnWndProc = OwnerProc;
        ownerClass.lpszClassName = u"LayoutProbe";
        RegisterClassExW(&ownerClass);
        owner = CreateWindowExW(0, u"LayoutProbe", u"Layout", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        // The count is reset after the owner window is created, so each test counts only the
        // changes it causes.
        gChanged = 0;
    }
    void TearDown() override {
        // Page states are freed before the owner window is destroyed, and the process state is
        // reset last, so the next test starts empty.
        FreePageStates();
        DestroyWindow(owner);
        UnregisterClassW(u"LayoutProbe", nullptr);
        ResetProcessStateForTests();
    }
    // Reads the context's working private part directly, so after the dialog closes it shows what
    // OK or Cancel left there.
    std::int16_t Private(I16Field field) const { return Get(context->settings.privatePart, field); }
    void SetPrivate(I16Field field, std::int16_t value) { Set(context->settings.privatePart, field, value); }
    // Opens the dialog; `act` plays the user and closes it.
    void Open(const std::function<void(HWND dialog, TestUser& user, AdvancedDialog& state)>& act) {
        TestUser user;
        bool shown = false;
        user.WhenDialogWaits([&](HWND dialog) {
            shown = true;
            auto* state = static_cast<AdvancedDialog*>(FindPageState(PageSlot::Advanced));
            ASSERT_NE(state, nullptr);
            act(dialog, user, *state);
        });
        EXPECT_EQ(OpenAdvancedDialog(owner, context.get()), 0);
        EXPECT_TRUE(shown);
    }
    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

    PrintPropsMachine m;
    UiContextPtr context;
    HWND owner = nullptr;
};

// A zoom of 150 with Negative stored as 1 shows the negative box unchecked and disabled, with a
// tip on the toner icon. OK then writes Negative 0.
TEST_F(AdvancedTest, AZoomOtherThan100RulesOutTheNegativeImage) {
    SetPrivate(priv::Zoom, 150);
    SetPrivate(priv::Negative, 1);
    Open([](HWND dialog, TestUser& user, AdvancedDialog&) {
        EXPECT_EQ(TestUser::Text(dialog), u"Advanced Options");
        EXPECT_TRUE(platform_testing::CheckDialogLayout(dialog).empty()) << "its texts fit";
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_ADV_NEGATIVE)), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_ADV_NEGATIVE)));
        EXPECT_TRUE(TestUser::IsVisible(Item(dialog, IDC_ADV_TONER_ICON)));
        EXPECT_EQ(TestUser::TooltipText(Item(dialog, IDC_ADV_TONER_ICON)),
                  u"The negative image needs a zoom of 100%.");
        user.Click(Item(dialog, IDOK));
    });
    EXPECT_EQ(Private(priv::Negative), 0);
}

// The static lookup gives the plain picture for 0,0,0 and for 2,0,0. Clicking the three options
// gives IDB_ADV_NRM and one PSM_CHANGED per click. Cancel then leaves all three flags at 0 and
// Thickness at 1, even after the slider moved to 2.
TEST_F(AdvancedTest, ThePreviewFollowsTheOptionsAndCancelKeepsTheSettings) {
    EXPECT_EQ(AdvancedDialog::PreviewBitmapId(0, 0, 0), static_cast<UINT>(IDB_ADV_PLAIN));
    EXPECT_EQ(AdvancedDialog::PreviewBitmapId(2, 0, 0), static_cast<UINT>(IDB_ADV_PLAIN));
    Open([](HWND dialog, TestUser& user, AdvancedDialog& state) {
        EXPECT_EQ(state.PreviewBitmapId(), static_cast<UINT>(IDB_ADV_PLAIN));
        for (int id : {IDC_ADV_NEGATIVE, IDC_ADV_ROTATE, IDC_ADV_MIRROR}) {
            user.Click(Item(dialog, id));
        }
        EXPECT_EQ(state.PreviewBitmapId(), static_cast<UINT>(IDB_ADV_NRM));
        EXPECT_EQ(gChanged, 3);
        // The negative image rules out toner saving.
        EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_ADV_TONER_SAVING)));
        EXPECT_EQ(TestUser::TooltipText(Item(dialog, IDC_ADV_NEGATIVE_ICON)),
                  u"The negative image turns toner saving off.");
        user.Slide(Item(dialog, IDC_ADV_DENSITY), 2);
        user.Click(Item(dialog, IDCANCEL));
    });
    EXPECT_EQ(Private(priv::Negative), 0);
    EXPECT_EQ(Private(priv::Rotate180), 0);
    EXPECT_EQ(Private(priv::Mirror), 0);
    EXPECT_EQ(Private(priv::Thickness), 1);
}

// Ticking toner saving moves the slider to 0 and disables it together with the negative box.
// Unticking brings back position 1, not the 2 the user slid to. After a second tick, a rotate
// click and OK, TonerSavingMode is 1, Thickness 0 and Rotate180 1.
TEST_F(AdvancedTest, TonerSavingHoldsTheDensityAndOkWritesEveryOption) {
    Open([](HWND dialog, TestUser& user, AdvancedDialog&) {
        HWND slider = Item(dialog, IDC_ADV_DENSITY);
        user.Slide(slider, 2);
        user.Click(Item(dialog, IDC_ADV_TONER_SAVING));
        EXPECT_FALSE(TestUser::IsEnabled(slider));
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 0);
        EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_ADV_NEGATIVE)));
        user.Click(Item(dialog, IDC_ADV_TONER_SAVING));
        EXPECT_TRUE(TestUser::IsEnabled(slider));
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 1);
        EXPECT_TRUE(TestUser::IsEnabled(Item(dialog, IDC_ADV_NEGATIVE)));
        user.Click(Item(dialog, IDC_ADV_TONER_SAVING));
        user.Click(Item(dialog, IDC_ADV_ROTATE));
        user.Click(Item(dialog, IDOK));
    });
    EXPECT_EQ(Private(priv::TonerSavingMode), 1);
    EXPECT_EQ(Private(priv::Thickness), 0);
    EXPECT_EQ(Private(priv::Rotate180), 1);
    EXPECT_EQ(Private(priv::Negative), 0);
}

// With MultipleUp 4, the toner icon's tip gives the pages-per-sheet reason. After Defaults, mirror
// is unchecked, density is 1, focus stays on the Defaults button and the negative box is still
// disabled. OK writes Mirror 0 and Thickness 1.
TEST_F(AdvancedTest, DefaultsClearEverythingButKeepTheLayoutsRule) {
    SetPrivate(priv::MultipleUp, 4);
    SetPrivate(priv::Mirror, 1);
    SetPrivate(priv::Thickness, 2);
    Open([](HWND dialog, TestUser& user, AdvancedDialog&) {
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_ADV_MIRROR)), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(TestUser::TooltipText(Item(dialog, IDC_ADV_TONER_ICON)),
                  u"The negative image cannot be printed with 2, 4 or 9 pages per sheet.");
        user.Click(Item(dialog, IDC_ADV_DEFAULTS));
        EXPECT_EQ(TestUser::CheckState(Item(dialog, IDC_ADV_MIRROR)), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(SendMessageW(Item(dialog, IDC_ADV_DENSITY), TBM_GETPOS, 0, 0), 1);
        EXPECT_FALSE(TestUser::IsEnabled(Item(dialog, IDC_ADV_NEGATIVE)));
        EXPECT_EQ(GetFocus(), Item(dialog, IDC_ADV_DEFAULTS));
        user.Click(Item(dialog, IDOK));
    });
    EXPECT_EQ(Private(priv::Mirror), 0);
    EXPECT_EQ(Private(priv::Thickness), 1);
}

} // namespace
