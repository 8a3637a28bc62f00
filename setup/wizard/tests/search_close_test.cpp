// Leaving the wizard while the wired search page searches, or while the
// found-printers page's refresh box searches again: on the real clock, in a
// network namespace whose link stays silent, the user closes the wizard;
// it asks once and is gone, the search's worker with it, within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/window.h"
#include "platform_testing/network_namespace.h"
#include "setup_engine/install_context.h"
#include "setup_ids.h"
#include "setup_wizard/pages/fresh_dialog.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "wifi_test_support.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;
using RealClock = std::chrono::steady_clock;

class SearchCloseTest : public WizardTest {
protected:
    SearchCloseTest() {
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutLanguageLibraries();
        PutBitmapLibrary();
    }

    // Opens the wizard with the configuration of `netType` ("Model Two"
    // chosen, the main page hidden); `searchAndClose(frame, closedAt)`
    // starts a search, posts WM_CLOSE to the frame, notes when, and says
    // whether the search still ran then. The user answers OK to leaving.
    // Empty when the wizard was searching, ended as cancelled with the one
    // box asking to leave (no other), and was gone, its search with it,
    // within a second of the close.
    std::string CloseDuringSearch(const std::string& name, const char* netType,
                                  const std::function<bool(CDlg_MainManage&, RealClock::time_point&)>& searchAndClose) {
        PutConfig(WifiConfigText(netType));
        user.AnswerMessageBox(IDOK);
        const std::size_t boxesBefore = user.MessageBoxes().size();
        bool searching = false;
        RealClock::time_point closedAt;
        INT_PTR result = 0;
        {
            CDlg_MainManage frame(nullptr, u"English");
            result = RunWizard(frame, [&](CDlg_MainManage& f) {
                SetChosenModel(f.m_context, u"Model Two");
                ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
                searching = searchAndClose(f, closedAt);
            });
        } // the frame and its pages go, the searches' workers with them
        const auto took = RealClock::now() - closedAt;
        const std::size_t boxes = user.MessageBoxes().size() - boxesBefore;
        std::string failures;
        if (!searching)
            failures += name + ": the search was over\n";
        if (result != IDCANCEL)
            failures += name + ": the wizard ended with " + std::to_string(result) + "\n";
        if (boxes != 1)
            failures += name + ": " + std::to_string(boxes) + " message boxes, not the one asking to leave\n";
        if (took >= std::chrono::seconds(1))
            failures += name + ": closing took " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms\n";
        return failures;
    }
};

TEST_F(SearchCloseTest, ClosingDuringTheSearchEndsItWithinASecond) {
    const auto body = [this]() -> std::string {
        platform::UseRealClock();
        platform::UseHostAdapters(); // 10.9.0.1: the search listens there
        const struct {
            const char* name;
            int closeAfterMs; // after the page is shown
        } cases[] = {
            {"the page's wait", 500},
            {"the broadcast phase", 6500}, // the page waits 6 s, the phase 5 s
        };
        std::string failures;
        for (const auto& c : cases) {
            failures += CloseDuringSearch(c.name, "1", [&](CDlg_MainManage& f, RealClock::time_point& closedAt) {
                f.m_state = WIZ_SEARCH;
                f.ShowSearchNetPrint();
                const RealClock::time_point closeAt = RealClock::now() + std::chrono::milliseconds(c.closeAfterMs);
                while (RealClock::now() < closeAt) {
                    user.PumpUntilIdle();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                const bool searching = f.m_state == WIZ_SEARCH;
                closedAt = RealClock::now();
                PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
                user.PumpUntilIdle();
                return searching;
            });
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kWifiLinkSetup, body);
}

// Refresh on the found-printers page, closed 1.5 s into its search: with
// the SNMP configuration (5 s of listening on a silent network) and the
// SLP one (its requests, then the IPv6 search: about 20 s). The box goes
// with the wizard, and no hint about an empty list follows.
TEST_F(SearchCloseTest, ClosingDuringARefreshEndsItsSearchWithinASecond) {
    const auto body = [this]() -> std::string {
        platform::UseRealClock();
        platform::UseHostAdapters();
        const struct {
            const char* name;
            const char* netType;
        } cases[] = {{"SNMP", "1"}, {"SLP", "0"}};
        std::string failures;
        for (const auto& c : cases) {
            failures += CloseDuringSearch(c.name, c.netType, [&](CDlg_MainManage& f, RealClock::time_point& closedAt) {
                f.m_state = WIZ_NETLIST;
                f.ShowNetPrintInfo();
                user.PumpUntilIdle();
                bool searching = false;
                user.WhenDialogWaits([&](HWND box) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                    MSG done;
                    searching = !PeekMessageW(&done, box, WM_SEARCH_DONE, WM_SEARCH_DONE, PM_NOREMOVE);
                    closedAt = RealClock::now();
                    PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
                });
                user.Click(f.m_pNetPrintInfo->GetDlgItem(IDC_NET_REFRESH));
                return searching;
            });
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kWifiLinkSetup, body);
}

} // namespace
