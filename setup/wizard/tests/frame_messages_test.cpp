// The frame's messages: closing per step, the key filter, the search switch
// and USB printers plugged in while the wizard runs.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/dialogs.h"
#include "platform/icons.h"
#include "platform/libraries.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "setup_engine/message_box.h"
#include "setup_ids.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "wizard_fixture.h"

namespace {

using namespace wizard_test;

class FrameMessagesTest : public WizardTest {
protected:
    FrameMessagesTest() {
        PutConfig(ConfigText({{"1", "Model One"}, {"2", "Model Two"}, {"4", "Model Four"}}));
        PutLanguageLibraries();
        PutBitmapLibrary();
    }
};

struct CloseCase {
    LONG state;
    bool asks;
    int answer;  // to the question, when asked
    bool closes;
};

TEST_F(FrameMessagesTest, ClosingAsksRefusesOrClosesByStep) {
    const CloseCase cases[] = {
        {WIZ_USBONLY, true, IDOK, true},     {WIZ_USBONLY, true, IDCANCEL, false},
        {WIZ_MAIN, true, IDOK, true},        {WIZ_MAIN, true, IDCANCEL, false},
        {WIZ_ASKWIFI, true, IDOK, true},     {WIZ_ASKWIFI, true, IDCANCEL, false},
        {WIZ_WIFICONFIG, true, IDOK, true},  {WIZ_WIFICONFIG, true, IDCANCEL, false},
        {WIZ_SEARCH, true, IDOK, true},      {WIZ_SEARCH, true, IDCANCEL, false},
        {WIZ_NETLIST, true, IDOK, true},
        {WIZ_NETLIST, true, IDCANCEL, false}, {WIZ_INSTALLING, false, 0, false},
        {WIZ_COMPLETE, false, 0, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " answer " << c.answer);
        if (c.asks)
            user.AnswerMessageBox(c.answer);
        const std::size_t boxesBefore = user.MessageBoxes().size();
        const std::size_t cancelledBefore = user.UnansweredDialogs().size();
        CDlg_MainManage frame(nullptr, u"English");
        const INT_PTR result = RunWizard(frame, [&](CDlg_MainManage& f) {
            f.m_state = c.state;
            SendMessageW(f.GetSafeHwnd(), WM_CLOSE, 0, 0);
        });
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size() - boxesBefore, c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(platform::ToUtf8(boxes.back().text),
                      "Do you want to leave the ZE-RUV Test Series installation wizard?");
            EXPECT_EQ(platform::ToUtf8(boxes.back().caption), "ZE-RUV Test Series");
            EXPECT_EQ(boxes.back().type & 0xF, static_cast<UINT>(MB_OKCANCEL));
            EXPECT_TRUE(boxes.back().answered);
        }
        // A frame that stayed open is cancelled by the test user afterwards.
        EXPECT_EQ(user.UnansweredDialogs().size() == cancelledBefore, c.closes);
        EXPECT_EQ(result, IDCANCEL);
    }
    EXPECT_NE(platform::ReadDebugLog().find("now cannot exit"), std::string::npos);
}

TEST(PageKeyFilterTest, SetsApplyToKeyMessagesOnly) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool common; // discarded by the common set
        bool main;   // discarded by the main page's set
    } cases[] = {
        {"Enter down", WM_KEYDOWN, VK_RETURN, 0, true, true},
        {"Escape down", WM_KEYDOWN, VK_ESCAPE, 0, true, true},
        {"Space down", WM_KEYDOWN, VK_SPACE, 0, true, true},
        {"Enter up", WM_KEYUP, VK_RETURN, 0, false, false},
        {"Space up", WM_KEYUP, VK_SPACE, 0, true, true},
        {"Insert down", WM_KEYDOWN, 45, 0, true, true},
        {"numpad minus up", WM_KEYUP, 109, 0, true, true},
        {"Alt+F4", WM_SYSKEYDOWN, 115, 0x20000000, true, true},
        {"Break", WM_KEYDOWN, 3, 0, true, true},
        {"left arrow", WM_KEYDOWN, 37, 0, false, true},
        {"P", WM_KEYDOWN, 80, 0, false, true},
        {"typed minus", WM_CHAR, 45, 1, false, false},
        {"typed m", WM_CHAR, 109, 1, false, false},
        {"typed s", WM_CHAR, 115, 1, false, false},
        {"timer 3", WM_TIMER, 3, 0, false, false},
        {"command of control 32", WM_COMMAND, 32, 0, false, false},
        {"lParam 0x2000", WM_MOUSEMOVE, 0, 0x2000, true, true},
        {"key M down", WM_KEYDOWN, 'M', 0, false, false},
    };
    for (const auto& c : cases) {
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.wParam;
        msg.lParam = c.lParam;
        EXPECT_EQ(IsFilteredPageMessage(msg, kCommonKeySet) != FALSE, c.common) << c.name;
        EXPECT_EQ(IsFilteredPageMessage(msg, kMainPageKeySet) != FALSE, c.main) << c.name;
    }
}

// Text typed into a page's edit reaches it whole: the frame's filter passes
// the characters its key set shares numbers with.
TEST_F(FrameMessagesTest, TypedTextPassesTheFramesFilter) {
    CDlg_MainManage frame(nullptr, u"English");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
        f.m_state = WIZ_NETLIST;
        f.ShowNetPrintInfo();
        HWND address = f.m_pNetPrintInfo->GetDlgItem(IDC_ADDRESS);
        ASSERT_TRUE(user.Click(f.m_pNetPrintInfo->GetDlgItem(IDC_NET_BY_HAND))); // the edit takes text in address mode
        ASSERT_TRUE(user.Type(address, u"prn-ms01"));
        EXPECT_EQ(platform::ToUtf8(platform::TestUser::Text(address)), "prn-ms01");
    });
}

// Any process may post the switch; only the ask-Wi-Fi step moves on.
TEST_F(FrameMessagesTest, SwitchToSearchOnlyFromTheAskWifiStep) {
    for (LONG state : {WIZ_USBONLY, WIZ_MAIN, WIZ_ASKWIFI, WIZ_WIFICONFIG, WIZ_NETLIST, WIZ_INSTALLING, WIZ_COMPLETE}) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
            f.m_state = state;
            f.ShowAskWifi();
            PostMessageW(f.GetSafeHwnd(), WM_SWITCH_TO_SEARCH, 0, 0);
            user.PumpUntilIdle();
            if (state == WIZ_ASKWIFI) {
                EXPECT_EQ(f.m_state, WIZ_SEARCH);
                EXPECT_EQ(f.m_context.connectionType, CONN_NET);
                EXPECT_FALSE(IsWindowVisible(f.m_pAskWifi->GetSafeHwnd()));
                ASSERT_TRUE(f.m_pSearchNetPrint);
                EXPECT_TRUE(IsWindowVisible(f.m_pSearchNetPrint->GetSafeHwnd()));
            } else {
                EXPECT_EQ(f.m_state, state);
                EXPECT_EQ(f.m_context.connectionType, CONN_USB);
                EXPECT_FALSE(f.m_pSearchNetPrint);
            }
        });
    }
}

// The main page follows a printer plugged in; no other step does.
TEST_F(FrameMessagesTest, PluggedPrinterSelectsItsModelOnlyOnTheMainPage) {
    const struct {
        LONG state;
        bool mainPageShown;
        bool follows;
    } cases[] = {
        {WIZ_MAIN, true, true},
        {WIZ_MAIN, false, false},
        {WIZ_SEARCH, false, false},
        {WIZ_USBONLY, true, false},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " shown " << c.mainPageShown);
        CDlg_MainManage frame(nullptr, u"English");
        RunWizard(frame, [&](CDlg_MainManage& f) {
            HWND page = f.m_pInstallForAll->GetSafeHwnd();
            HWND models = f.m_pInstallForAll->GetDlgItem(IDC_PRINTER);
            f.m_state = c.state;
            if (!c.mainPageShown)
                ShowWindow(page, SW_HIDE);
            // Another event than "device nodes changed" is no reason to look.
            PlugModel(3, 4, u"P" + platform::ToUtf16(std::to_string(++serial)));
            SendMessageW(f.GetSafeHwnd(), WM_DEVICECHANGE, 0x8000, 0);
            EXPECT_EQ(platform::TestUser::Selection(models), 0);
            user.PumpUntilIdle();
            EXPECT_EQ(platform::TestUser::Selection(models), c.follows ? 2 : 0);
            EXPECT_EQ(platform::ToUtf8(f.m_context.chosenUsbPort), c.follows ? "USB004" : "");
            UnplugModel(3, 4, u"P" + platform::ToUtf16(std::to_string(serial)));
        });
    }
    EXPECT_NE(platform::ReadDebugLog().find("nEventType 7"), std::string::npos);
    EXPECT_NE(platform::ReadDebugLog().find("nEventType 8000"), std::string::npos);
}

TEST_F(FrameMessagesTest, OpensTitledWithItsChoicesAndOwnsTheEnginesBoxes) {
    CDlg_MainManage frame(nullptr, u"Hebrew");
    RunWizard(frame, [&](CDlg_MainManage& f) {
        HWND window = f.GetSafeHwnd();
        EXPECT_EQ(platform::ToUtf8(platform::TestUser::Text(window)), "ZE-RUV Test Series");
        EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "brought forward, not kept on top";
        EXPECT_EQ(platform::ToUtf8(f.m_context.suffix), "he");
        EXPECT_EQ(platform::ToUtf8(f.m_context.programFilesFolder), "C:\\Program Files");
        SetupMessageBox(u"from the worker", u"caption", MB_OK);
        const auto boxes = user.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, window);
    });
    SetupMessageBox(u"after the wizard", u"caption", MB_OK);
    EXPECT_EQ(user.MessageBoxes().size(), 1u) << "no window left to show it over";
}

// Icon 128 is the frame's big and small icon, answers the drag query and
// is painted centred while the frame is minimised.
TEST_F(FrameMessagesTest, ProgramIconIsSetDraggedAndPaintedWhileMinimised) {
    CDlg_MainManage frame(nullptr, u"English");
    ASSERT_NE(frame.m_hIcon, nullptr);
    EXPECT_EQ(frame.m_hIcon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_SETUP_PROGRAM)));
    RunWizard(frame, [&](CDlg_MainManage& f) {
        HWND window = f.GetSafeHwnd();
        for (WPARAM which : {ICON_BIG, ICON_SMALL})
            EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0)), f.m_hIcon) << which;
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window, WM_QUERYDRAGICON, 0, 0)), f.m_hIcon);

        // Minimised, with the page out of the way: the icon's background
        // erased, the icon centred in the client area, its grey body and
        // white sheet drawn, its see-through corner not.
        ShowWindow(f.m_pInstallForAll->GetSafeHwnd(), SW_HIDE);
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(window));
        RECT client;
        GetClientRect(window, &client);
        platform::Picture picture;
        ASSERT_TRUE(platform::PictureOfWindow(window, picture));
        const LONG border = (picture.width - client.right) / 2, top = picture.height - client.bottom - border;
        const LONG iconLeft = border + (client.right - 32 + 1) / 2, iconTop = top + (client.bottom - 32 + 1) / 2;
        auto px = [&](LONG x, LONG y) { return picture.pixels[std::size_t(y * picture.width + x)]; };
        EXPECT_EQ(px(iconLeft + 16, iconTop + 16), 0xA0A0AAu);
        EXPECT_EQ(px(border, top), 0x3A6EA5u) << "the icon's background: the desktop behind the frame";
        EXPECT_EQ(px(iconLeft, iconTop), px(border, top)) << "the corner shows the background";
        EXPECT_EQ(px(iconLeft + 16, iconTop + 5), 0xFFFFFFu) << "the sheet on top";

        // Restored, the frame paints as before: no icon over the client area.
        ShowWindow(window, SW_RESTORE);
        ASSERT_TRUE(platform::PictureOfWindow(window, picture));
        EXPECT_EQ(px(iconLeft + 16, iconTop + 16), px(border, top));
    });
}

} // namespace
