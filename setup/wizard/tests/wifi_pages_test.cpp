// The Wi-Fi ask page and the one-step wireless page with the frame open and
// the stand-in tool behind a real pipe: the ask page's choices, the tool run
// with the wizard hidden, the failure boxes per result code, the bar and the
// status texts, and Close while the page's threads run.
#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/ip_helper.h"
#include "platform/text.h"
#include "platform/window.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "setup_wizard/pages/wifi_config_page.h"
#include "wifi_test_support.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;
using platform::TestUser;

std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

class WifiPagesTest : public WizardTest {
protected:
    WifiPagesTest() {
        platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0});
        // No interface to search on: an IPv4 search sends nothing and finds nothing.
        EXPECT_TRUE(platform::SetMachineAdapters({}));
        PutConfig(WifiConfigText("1"));
        PutInstallerFile(u"printer.inf", "[Version]\r\n");
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
    ~WifiPagesTest() override { platform::UseRealClock(); }

    std::string ToolPath() const { return Utf8(InstallerFolder()) + "WifiSetup\\x64\\WifiTool.exe"; }
};

TEST_F(WifiPagesTest, AskPageBackNoCancelAndAToolThatCannotStart) {
    struct Case {
        const char* name;
        int choice; // a radio button clicked first, or 0
        int button;
        int boxAnswer; // to the leave question, or 0
        LONG state;
        bool frameLeft;
    } cases[] = {
        {"Back", 0, IDC_WIFI_BACK, 0, WIZ_MAIN, false},
        {"No, Next", IDC_WIFI_NO, IDC_WIFI_NEXT, 0, WIZ_SEARCH, false},
        {"Cancel, stay", 0, IDC_WIFI_CANCEL, IDCANCEL, WIZ_ASKWIFI, false},
        {"Cancel, leave", 0, IDC_WIFI_CANCEL, IDOK, WIZ_ASKWIFI, true},
        // The configuration names the tool, but it is not on the medium.
        {"Yes, no tool", IDC_WIFI_YES, IDC_WIFI_NEXT, 0, WIZ_ASKWIFI, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxesBefore = user.MessageBoxes().size();
        if (c.boxAnswer)
            user.AnswerMessageBox(c.boxAnswer);
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            ShowAskPage(f);
            HWND page = f.m_pAskWifi->GetSafeHwnd();
            EXPECT_EQ(TestUser::CheckState(GetDlgItem(page, IDC_WIFI_YES)), UINT(BST_CHECKED)) << "yes comes chosen";
            if (c.choice) {
                ASSERT_TRUE(user.Click(GetDlgItem(page, c.choice)));
            }
            ASSERT_TRUE(user.Click(GetDlgItem(page, c.button)));
            user.PumpUntilIdle();
            if (c.frameLeft)
                return;
            if (c.state == WIZ_SEARCH) {
                // The search finds nothing at once and may have handed over already.
                EXPECT_TRUE(f.m_state == WIZ_SEARCH || f.m_state == WIZ_NETLIST) << f.m_state;
                EXPECT_TRUE(f.m_pSearchNetPrint);
                // The search page refuses Close while it searches: let it end.
                PumpWhile(user, [&] { return f.m_state == WIZ_SEARCH; });
            } else {
                EXPECT_EQ(f.m_state, c.state);
            }
            EXPECT_EQ(IsWindowVisible(page) != FALSE, c.state == WIZ_ASKWIFI);
            EXPECT_EQ(IsWindowVisible(f.m_pInstallForAll->GetSafeHwnd()) != FALSE, c.state == WIZ_MAIN);
            EXPECT_TRUE(IsWindowVisible(f.GetSafeHwnd()));
        });
        const auto boxes = user.MessageBoxes();
        if (c.boxAnswer) {
            ASSERT_GT(boxes.size(), boxesBefore);
            EXPECT_EQ(Utf8(boxes[boxesBefore].text), "Do you want to leave the ZE-RUV Test Series installation wizard?");
        }
        if (c.frameLeft) {
            EXPECT_EQ(boxes.size(), boxesBefore + 1) << "the wizard left at the first question";
        }
        EXPECT_EQ(LastWifiToolCommandLine(), u"") << "the tool never ran";
    }
}

TEST_F(WifiPagesTest, AskPageTexts) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowAskPage(f);
        HWND page = f.m_pAskWifi->GetSafeHwnd();
        const std::pair<int, const char*> texts[] = {
            {IDC_WIFI_ASK_LABEL, "Set up the printer's wireless network through the USB cable?"},
            {IDC_WIFI_YES, "Yes, set up the wireless network now"},
            {IDC_WIFI_NO, "No, skip this step"},
            {IDC_WIFI_BACK, "Back"},
            {IDC_WIFI_NEXT, "Next"},
            {IDC_WIFI_CANCEL, "Exit"},
        };
        for (auto [id, text] : texts)
            EXPECT_EQ(Utf8(TestUser::Text(GetDlgItem(page, id))), text) << id;
    });
}

// Yes: the tool runs in mode 0 while the wizard is hidden and still answers
// messages; then the wizard comes back on the same page.
TEST_F(WifiPagesTest, AskPageYesRunsTheToolWithTheWizardHidden) {
    PutWifiTool(ToolResult(0), true); // runs until ended
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowAskPage(f);
        HWND frameWindow = f.GetSafeHwnd(), page = f.m_pAskWifi->GetSafeHwnd();
        std::atomic<bool> hiddenWhileRunning = false, answeredWhileRunning = false;
        std::thread watcher([&] {
            // Polls only until the tool runs; a minute of real time only when it never does.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while ((LastWifiToolCommandLine().empty() || IsWindowVisible(frameWindow)) &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            hiddenWhileRunning = IsProcessRunning(u"WifiTool.exe") == 0 && !IsWindowVisible(frameWindow);
            DWORD_PTR length = 0;
            answeredWhileRunning =
                SendMessageTimeoutW(frameWindow, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length) != 0 &&
                length > 0;
            KillProcessByName(u"WifiTool.exe");
        });
        const bool clicked = user.Click(GetDlgItem(page, IDC_WIFI_NEXT));
        watcher.join();
        ASSERT_TRUE(clicked);
        EXPECT_TRUE(hiddenWhileRunning);
        EXPECT_TRUE(answeredWhileRunning) << "the wizard's thread handles messages while it waits";
        EXPECT_TRUE(IsWindowVisible(frameWindow));
        EXPECT_TRUE(IsWindowVisible(page));
        EXPECT_EQ(GetForegroundWindow(), frameWindow);
        EXPECT_EQ(f.m_state, WIZ_ASKWIFI);
        EXPECT_EQ(f.m_pAskWifi->m_tool.process, nullptr) << "the handles are closed";
        EXPECT_EQ(Utf8(LastWifiToolCommandLine()), "\"" + ToolPath() + "\" \"Model Two\" \"English\" \"0\"");
    });
}

TEST_F(WifiPagesTest, EachFailureCodeShowsItsBoxAndGoesBackToTheMainPage) {
    const struct {
        LONG code;
        const char* text;
    } cases[] = {
        {1, "Configured, but the printer was not found."},
        {3, "No USB printer was found."},
        {4, "This computer is not on a wireless network."},
        {5, "The printer is busy; try again later."},
        {6, "The set-up failed: the wireless password is protected."},
        {2, "The wireless set-up failed."},
        {7, "The wireless set-up failed."},
        {-1, "The wireless set-up failed."},
    };
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        // One frame: the page is made anew on each show.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            PutWifiTool(ToolResult(c.code, 1, "10.9.0.2"));
            const std::size_t before = user.MessageBoxes().size();
            ShowSetUpPage(f);
            ASSERT_TRUE(PumpWhile(user, [&] { return f.m_state == WIZ_WIFICONFIG; }));
            EXPECT_EQ(f.m_state, WIZ_MAIN);
            EXPECT_TRUE(IsWindowVisible(f.m_pInstallForAll->GetSafeHwnd()));
            EXPECT_FALSE(IsWindowVisible(f.m_pWificonfig->GetSafeHwnd()));
            EXPECT_FALSE(f.m_pWificonfig->m_animating) << "the bar stands still from the box on";
            const auto boxes = user.MessageBoxes();
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(Utf8(boxes.back().text), c.text);
            EXPECT_EQ(Utf8(boxes.back().caption), "ZE-RUV Test Series");
            EXPECT_EQ(boxes.back().type & 0xF, UINT(MB_OK));
            EXPECT_EQ(Utf8(LastWifiToolCommandLine()), "\"" + ToolPath() + "\" \"Model Two\" \"English\" \"1\"");
        }
        EXPECT_TRUE(f.m_context.netInstallList.empty());
    });
    EXPECT_EQ(platform::ReadDebugLog().find("***GetHostnameByIP***"), std::string::npos) << "no search ran";
}

// Texts 255, 256, 257 in turn; the bar moves by 5 each second and wraps
// after 100 while the tool runs, and stands still once the user is asked.
TEST_F(WifiPagesTest, BarAndStatusTextsWhileTheToolRunsAndTheSearchesMiss) {
    PutWifiTool(ToolResult(0, 1, "10.9.0.2"), true); // writes, then runs until ended
    user.AnswerMessageBox(IDCANCEL);
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowSetUpPage(f);
        HWND page = f.m_pWificonfig->GetSafeHwnd();
        EXPECT_EQ(Utf8(TestUser::Text(GetDlgItem(page, IDC_INSTALL_GROUP))), "Note:");
        EXPECT_EQ(Utf8(TestUser::Text(GetDlgItem(page, IDC_WIFI_LABEL))), "Configuring...");
        HWND bar = GetDlgItem(page, IDC_INSTALL_PROGRESS);
        std::vector<LRESULT> positions{SendMessageW(bar, PBM_GETPOS, 0, 0)};
        for (int second = 0; second < 22; ++second) {
            user.Wait(1000);
            positions.push_back(SendMessageW(bar, PBM_GETPOS, 0, 0));
        }
        std::vector<LRESULT> expected;
        for (int n = 0; n <= 22; ++n)
            expected.push_back((5 * n) % 105);
        EXPECT_EQ(positions, expected);
        EXPECT_EQ(Utf8(TestUser::Text(GetDlgItem(page, IDC_WIFI_LABEL))), "Configuring...") << "the tool still runs";

        StatusRecorder status(GetDlgItem(page, IDC_WIFI_LABEL));
        const ULONGLONG toolEnded = GetTickCount64();
        KillProcessByName(u"WifiTool.exe");
        ASSERT_TRUE(PumpWhile(user, [&] { return f.m_state == WIZ_WIFICONFIG; }));
        EXPECT_EQ(status.Texts(), "Connecting...|The network is slow, please wait...|"
                                  "The network is slow, please wait...|The network is slow, please wait...|");
        EXPECT_GE(GetTickCount64() - toolEnded, 5000u + 3 * 3000u) << "5 s, then three tries 3 s apart";
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_EQ(Utf8(user.MessageBoxes()[0].text), "Configured, but the printer was not found. Search again?");
        EXPECT_EQ(user.MessageBoxes()[0].type & 0xF, UINT(MB_OKCANCEL));
        EXPECT_EQ(f.m_state, WIZ_MAIN);
        EXPECT_FALSE(f.m_pWificonfig->m_animating);
    });
    EXPECT_EQ(CountOf(platform::ReadDebugLog(), "***GetHostnameByIP***"), 3u);
}

// Close is asked on this page; the wizard then goes while the tool still
// runs, and the tool goes with it.
TEST_F(WifiPagesTest, CloseWhileTheToolRunsEndsTheTool) {
    PutWifiTool(ToolResult(0, 1, "10.9.0.2"), true);
    user.AnswerMessageBox(IDOK);
    CDlg_MainManage frame(nullptr, u"English");
    const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowSetUpPage(f);
        PumpWhile(user, [] { return IsProcessRunning(u"WifiTool.exe") != 0; });
        PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
        user.PumpUntilIdle();
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_EQ(Utf8(user.MessageBoxes()[0].text), "Do you want to leave the ZE-RUV Test Series installation wizard?");
    EXPECT_EQ(IsProcessRunning(u"WifiTool.exe"), 3) << "the tool ended with the page";
    EXPECT_EQ(platform::ReadDebugLog().find("***GetHostnameByIP***"), std::string::npos);
}

// The "Wi-Fi" stop entry's program is ended before the page starts its own.
TEST_F(WifiPagesTest, ARunningToolIsEndedBeforeThePageStartsItsOwn) {
    PutWifiTool(ToolResult(0), true);
    CDlg_MainManage frame(nullptr, u"English"); // loads the configuration naming the tool
    WifiToolHandles earlier;
    ASSERT_EQ(LaunchWifiTool(earlier, u"Model Two", u"English", 0), 1);
    user.AnswerMessageBox(IDOK);
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowSetUpPage(f);
        EXPECT_EQ(WaitForSingleObject(earlier.process, INFINITE), WAIT_OBJECT_0);
        PostMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
        user.PumpUntilIdle();
    });
}

} // namespace
