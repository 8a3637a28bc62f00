// The page the wizard opens with, from the USB printers connected.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup_ids.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

struct Plugged {
    int model; // the model's place in the configuration, from 1
    DWORD port;
    const char16_t* serial;
};

struct FirstPageCase {
    const char* name;
    std::vector<Plugged> printers;
    LONG state;
    const char* model; // chosen model (USB-only page) or the main page's selected model
    const char* port;  // chosen USB port
};

std::ostream& operator<<(std::ostream& out, const FirstPageCase& c) { return out << c.name; }

// The selected item's text of a combo box.
std::string Selected(HWND combo) {
    const int item = platform::TestUser::Selection(combo);
    const auto items = platform::TestUser::Items(combo);
    return item >= 0 && item < static_cast<int>(items.size()) ? platform::ToUtf8(items[item]) : "<none>";
}

class FirstPageTest : public WizardTest, public ::testing::WithParamInterface<FirstPageCase> {
protected:
    FirstPageTest() {
        PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}, {"4", "Model Four"}}));
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
};

const FirstPageCase kFirstPages[] = {
    {"nothing connected", {}, WIZ_MAIN, "Model One", ""},
    {"one printer of a USB-only model", {{1, 3, u"S1"}}, WIZ_USBONLY, "Model One", "USB003"},
    {"two printers of that model", {{1, 2, u"S1"}, {1, 4, u"S2"}}, WIZ_MAIN, "Model One", "USB002"},
    {"one printer of another model", {{3, 5, u"S4"}}, WIZ_MAIN, "Model Four", "USB005"},
    {"two models", {{3, 2, u"S4"}, {2, 3, u"S2"}}, WIZ_MAIN, "Model One", ""},
};

TEST_P(FirstPageTest, ChosenFromTheConnectedPrinters) {
    const FirstPageCase& c = GetParam();
    for (const Plugged& p : c.printers)
        PlugModel(p.model, p.port, p.serial);
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        EXPECT_EQ(f.m_state, c.state);
        EXPECT_EQ(platform::ToUtf8(f.m_context.chosenUsbPort), c.port);
        if (c.state == WIZ_USBONLY) {
            ASSERT_TRUE(f.m_pOnlyUsb);
            EXPECT_TRUE(IsWindowVisible(f.m_pOnlyUsb->GetSafeHwnd()));
            EXPECT_FALSE(f.m_pInstallForAll);
            EXPECT_EQ(platform::ToUtf8(f.m_context.chosenModel), c.model);
        } else {
            ASSERT_TRUE(f.m_pInstallForAll);
            EXPECT_TRUE(IsWindowVisible(f.m_pInstallForAll->GetSafeHwnd()));
            EXPECT_EQ(Selected(f.m_pInstallForAll->GetDlgItem(IDC_PRINTER)), c.model);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Printers, FirstPageTest, ::testing::ValuesIn(kFirstPages));

} // namespace
