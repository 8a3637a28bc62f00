// Leaving the wizard while the wired search page searches: on the real
// clock, in a network namespace whose link stays silent, the user closes
// the wizard during the page's wait before the search and during the
// search's broadcast phase; it asks once and is gone, its worker with it,
// within a second.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/ip_helper.h"
#include "platform/window.h"
#include "platform_testing/network_namespace.h"
#include "setup_engine/install_context.h"
#include "setup_wizard/pages/install_for_all_page.h"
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
};

TEST_F(SearchCloseTest, ClosingDuringTheSearchEndsItWithinASecond) {
    const auto body = [this]() -> std::string {
        platform::UseRealClock();
        platform::UseHostAdapters(); // 10.9.0.1: the search listens there
        PutConfig(WifiConfigText("1"));
        const struct {
            const char* name;
            int closeAfterMs; // after the page is shown
        } cases[] = {
            {"the page's wait", 500},
            {"the broadcast phase", 6500}, // the page waits 6 s, the phase 5 s
        };
        std::string failures;
        for (const auto& c : cases) {
            user.AnswerMessageBox(IDOK);
            const std::size_t boxesBefore = user.MessageBoxes().size();
            LONG stateWhenClosed = -1;
            RealClock::time_point closedAt;
            INT_PTR result = 0;
            {
                CDlg_MainManage frame(nullptr, u"English");
                result = RunWizard(frame, [&](CDlg_MainManage& f) {
                    SetChosenModel(f.m_context, u"Model Two");
                    ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
                    f.m_state = WIZ_SEARCH;
                    f.ShowSearchNetPrint();
                    const RealClock::time_point closeAt = RealClock::now() + std::chrono::milliseconds(c.closeAfterMs);
                    while (RealClock::now() < closeAt) {
                        user.PumpUntilIdle();
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    stateWhenClosed = f.m_state;
                    closedAt = RealClock::now();
                    PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
                    user.PumpUntilIdle();
                });
            } // the frame and its pages go, the search page's worker with them
            const auto took = RealClock::now() - closedAt;
            const std::string name = c.name;
            if (stateWhenClosed != WIZ_SEARCH)
                failures += name + ": the search was over (step " + std::to_string(stateWhenClosed) + ")\n";
            if (result != IDCANCEL)
                failures += name + ": the wizard ended with " + std::to_string(result) + "\n";
            if (user.MessageBoxes().size() != boxesBefore + 1)
                failures += name + ": leaving was not asked once\n";
            if (took >= std::chrono::seconds(1))
                failures += name + ": closing took " +
                            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                            " ms\n";
        }
        return failures;
    };
    EXPECT_IN_NETWORK_NAMESPACE(kWifiLinkSetup, body);
}

} // namespace
