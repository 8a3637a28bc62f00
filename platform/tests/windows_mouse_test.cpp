// TrackMouseEvent: a window that asks hears WM_MOUSELEAVE once the mouse
// goes elsewhere and WM_MOUSEHOVER once it rests there, each once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"
#include "platform/window.h"
#include "platform_testing/temp_machine.h"

namespace {

std::vector<std::string> g_heard;

LRESULT Tracker(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::string name = GetDlgCtrlID(window) == 1 ? "a" : "b";
    if (message == WM_MOUSELEAVE)
        g_heard.push_back(name + " leave");
    if (message == WM_MOUSEHOVER)
        g_heard.push_back(name + " hover " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                          std::to_string(GET_Y_LPARAM(lParam)));
    return DefWindowProcW(window, message, wParam, lParam);
}

class MouseTracking : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEMTIME start{2026, 12, 1, 14, 9, 0, 0, 0};
        ASSERT_TRUE(platform::UseVirtualClock(start));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Tracker;
        wc.lpszClassName = u"Tracker";
        RegisterClassExW(&wc);
        parent = CreateWindowExW(0, u"Tracker", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        a = CreateWindowExW(0, u"Tracker", u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
        b = CreateWindowExW(0, u"Tracker", u"", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, parent,
                            reinterpret_cast<HMENU>(2), nullptr, nullptr);
        g_heard.clear();
    }
    void TearDown() override {
        DestroyWindow(parent);
        platform::UseRealClock();
    }
    static BOOL Track(HWND window, DWORD flags, DWORD hover = HOVER_DEFAULT) {
        TRACKMOUSEEVENT t{sizeof t, flags, window, hover};
        return TrackMouseEvent(&t);
    }

    platform_testing::TempMachine machine;
    platform::TestUser user;
    HWND parent = nullptr, a = nullptr, b = nullptr;
};

TEST_F(MouseTracking, LeaveIsToldOnceWhenTheMouseGoesElsewhere) {
    ASSERT_TRUE(user.MoveMouse(a, {5, 5}));
    ASSERT_TRUE(Track(a, TME_LEAVE));
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, a);
    EXPECT_EQ(query.dwFlags, DWORD(TME_LEAVE));
    user.MoveMouse(a, {6, 6});
    EXPECT_TRUE(g_heard.empty()) << "moving within the window leaves nothing";
    user.MoveMouse(b, {1, 1});
    user.MoveMouse(nullptr, {});
    EXPECT_EQ(g_heard, std::vector<std::string>{"a leave"}) << "one leave per request";

    // Cancelled, nothing comes; asked while the mouse is elsewhere, the leave comes at once.
    g_heard.clear();
    user.MoveMouse(a, {5, 5});
    Track(a, TME_LEAVE);
    Track(a, TME_LEAVE | TME_CANCEL);
    user.MoveMouse(b, {5, 5});
    EXPECT_TRUE(g_heard.empty());
    Track(a, TME_LEAVE);
    user.PumpUntilIdle();
    EXPECT_EQ(g_heard, std::vector<std::string>{"a leave"});
    // A click elsewhere moves the mouse too.
    g_heard.clear();
    Track(b, TME_LEAVE);
    user.Click(a);
    EXPECT_EQ(g_heard, std::vector<std::string>{"b leave"});
}

TEST_F(MouseTracking, HoverComesAfterTheMouseRestsForTheHoverTime) {
    user.MoveMouse(b, {7, 8});
    ASSERT_TRUE(Track(b, TME_HOVER | TME_LEAVE));
    user.Wait(399);
    EXPECT_TRUE(g_heard.empty());
    user.Wait(1);
    EXPECT_EQ(g_heard, std::vector<std::string>{"b hover 7,8"});
    user.Wait(1000);
    EXPECT_EQ(g_heard.size(), 1u) << "one hover per request";
    // A move restarts the wait; leaving ends it and tells the leave.
    g_heard.clear();
    Track(b, TME_HOVER, 100);
    user.Wait(60);
    user.MoveMouse(b, {9, 9});
    user.Wait(60);
    EXPECT_TRUE(g_heard.empty());
    user.Wait(40);
    EXPECT_EQ(g_heard, std::vector<std::string>{"b hover 9,9"});
    Track(b, TME_HOVER, 100);
    user.MoveMouse(a, {1, 1});
    user.Wait(500);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"b hover 9,9", "b leave"}));

    SetLastError(0xdeadbeef);
    TRACKMOUSEEVENT bad{sizeof bad - 1, TME_LEAVE, a, 0};
    EXPECT_FALSE(TrackMouseEvent(&bad));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

LRESULT HandOverTheLeftHalf(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A parent choosing the cursor for its children.
    if (message == WM_SETCURSOR && GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) == 1) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window under the mouse sets the cursor: an edit the I-beam, others
// their class's arrow, unless the parent chooses first.
TEST_F(MouseTracking, TheWindowUnderTheMouseSetsTheCursor) {
    HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 120, 0, 50, 20, parent, nullptr, nullptr,
                                nullptr);
    HWND button = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE, 120, 30, 50, 20, parent, nullptr,
                                  nullptr, nullptr);
    user.MoveMouse(edit, {3, 3});
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    user.Click(button);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HandOverTheLeftHalf));
    user.MoveMouse(a, {3, 3});
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    user.MoveMouse(edit, {3, 3});
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    for (LPCWSTR id : {IDC_WAIT, IDC_CROSS, IDC_SIZEALL, IDC_NO, IDC_APPSTARTING, IDC_SIZEWE})
        EXPECT_NE(LoadCursorW(nullptr, id), nullptr);
}

} // namespace
