// Switching pages: each switcher shows its page at the frame's origin, fits
// the frame around it and sets the Close item of the system menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/window.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/install_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "setup_wizard/pages/wifi_config_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

bool CloseEnabled(HWND frame) {
    return !(GetMenuState(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

// The install page runs the install worker, which needs the printer package;
// the finish page's timer waits for the virtual clock.
class PageSwitchingTest : public WizardTest {
protected:
    PageSwitchingTest() {
        PutConfig(ConfigText({{"2", "Model Two"}},
                             std::string("<INF><Infinpackage ID='PRINTER'>printer.inf</Infinpackage></INF>") +
                                 kWifiToolConfig));
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        // The Wi-Fi page's tool runs until the page goes: no search starts.
        PutWifiTool({}, true);
        PutLanguageLibraries();
        PutBitmapLibrary();
        platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0});
    }
    ~PageSwitchingTest() override { platform::UseRealClock(); }
};

TEST_F(PageSwitchingTest, EachSwitcherFitsTheFrameToItsPage) {
    const struct {
        const char* name;
        std::function<void(CDlg_MainManage&)> show;
        std::function<CDialog*(CDlg_MainManage&)> page;
        bool closeEnabled;
    } cases[] = {
        {"search", [](CDlg_MainManage& f) { f.ShowSearchNetPrint(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pSearchNetPrint.get(); }, false},
        {"found printers", [](CDlg_MainManage& f) { f.ShowNetPrintInfo(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pNetPrintInfo.get(); }, true},
        {"Wi-Fi set-up", [](CDlg_MainManage& f) { f.ShowWificonfig(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pWificonfig.get(); }, false},
        {"finish", [](CDlg_MainManage& f) { f.ShowInstallComplete(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pInstallComplete.get(); }, true},
        {"main", [](CDlg_MainManage& f) { f.ShowInstallForAll(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pInstallForAll.get(); }, true},
        // Last: its worker moves the wizard on to the finish page by itself.
        {"install", [](CDlg_MainManage& f) { f.ShowInstall(); },
         [](CDlg_MainManage& f) -> CDialog* { return f.m_pInstall.get(); }, false},
    };
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        HWND shown = f.m_pInstallForAll->GetSafeHwnd();
        EXPECT_TRUE(CloseEnabled(f.GetSafeHwnd()));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            ShowWindow(shown, SW_HIDE);
            c.show(f);
            CDialog* page = c.page(f);
            ASSERT_NE(page, nullptr);
            shown = page->GetSafeHwnd();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(GetParent(shown), f.GetSafeHwnd());
            EXPECT_TRUE(IsWindowVisible(shown));
            RECT placed{};
            GetWindowRect(shown, &placed);
            POINT origin{0, 0};
            ClientToScreen(f.GetSafeHwnd(), &origin);
            EXPECT_EQ(placed.left, origin.x);
            EXPECT_EQ(placed.top, origin.y);
            const SIZE pageSize = ClientSize(shown), frameSize = ClientSize(f.GetSafeHwnd());
            EXPECT_EQ(frameSize.cx, pageSize.cx);
            EXPECT_EQ(frameSize.cy, pageSize.cy);
            EXPECT_EQ(CloseEnabled(f.GetSafeHwnd()), c.closeEnabled);
        }
    });
}

TEST_F(PageSwitchingTest, PagesAreMadeOnceButTheWifiPageEveryTime) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        f.ShowSearchNetPrint();
        HWND search = f.m_pSearchNetPrint->GetSafeHwnd();
        f.ShowSearchNetPrint();
        EXPECT_EQ(f.m_pSearchNetPrint->GetSafeHwnd(), search);
        f.ShowWificonfig();
        HWND wifi = f.m_pWificonfig->GetSafeHwnd();
        f.ShowWificonfig();
        EXPECT_FALSE(IsWindow(wifi)) << "the first Wi-Fi page is gone";
        EXPECT_TRUE(IsWindow(f.m_pWificonfig->GetSafeHwnd()));
    });
}

// Moving the frame by hand may leave it out of fit; on the found-printers
// step it fits itself to the page again.
TEST_F(PageSwitchingTest, FoundPrintersStepRefitsAfterMoving) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
        f.ShowNetPrintInfo();
        const SIZE page = ClientSize(f.m_pNetPrintInfo->GetSafeHwnd());
        for (LONG state : {WIZ_MAIN, WIZ_NETLIST}) {
            SetWindowPos(f.GetSafeHwnd(), nullptr, 0, 0, 100, 80, SWP_NOMOVE | SWP_NOZORDER);
            f.m_state = state;
            SendMessageW(f.GetSafeHwnd(), WM_EXITSIZEMOVE, 0, 0);
            const SIZE after = ClientSize(f.GetSafeHwnd());
            EXPECT_EQ(after.cx, state == WIZ_NETLIST ? page.cx : 100) << state;
            EXPECT_EQ(after.cy, state == WIZ_NETLIST ? page.cy : 80) << state;
        }
    });
    EXPECT_NE(platform::ReadDebugLog().find("OnExitSizeMove"), std::string::npos);
}

} // namespace
