// Top-level windows as every process of the machine sees them.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_registry.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

namespace {

BOOL collect(HWND h, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(h);
    return TRUE;
}

HWND TopLevel(LPCWSTR className, LPCWSTR caption) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className;
    RegisterClassExW(&wc); // a second registration of a class fails; the first serves
    return CreateWindowExW(0, className, caption, WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST(WindowsTopLevel, FoundByClassCaptionAndProperty) {
    platform_testing::TempMachine machine;
    HWND a = TopLevel(u"FaxWatchClass", u"Fax Watch");
    HWND b = TopLevel(u"OtherClass", u"Fax Watch");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(FindWindowW(u"faxwatchclass", nullptr), a);   // class names compare without case
    EXPECT_EQ(FindWindowW(nullptr, u"Fax Watch"), b);       // most recent first
    EXPECT_EQ(FindWindowW(nullptr, u"fax watch"), nullptr); // captions compare exactly
    std::vector<HWND> all;
    EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&all)));
    EXPECT_EQ(all, (std::vector<HWND>{b, a}));

    EXPECT_TRUE(SetPropW(a, u"Instance", reinterpret_cast<HANDLE>(7)));
    EXPECT_EQ(GetPropW(a, u"INSTANCE"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(b, u"Instance"), nullptr);
    EXPECT_EQ(RemovePropW(a, u"instance"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(a, u"Instance"), nullptr);

    EXPECT_TRUE(SetWindowTextW(a, u"Renamed"));
    EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), a);
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);

    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_EQ(FindWindowW(u"FaxWatchClass", nullptr), nullptr);
    EXPECT_FALSE(SetForegroundWindow(a));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetPropW(a, u"x", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(b);
}

// The machine's record of a window is rewritten in place: a shorter record
// must leave nothing of the longer one behind.
TEST(WindowsTopLevel, ShorterCaptionsAndFewerPropertiesLeaveNothingBehind) {
    platform_testing::TempMachine machine;
    HWND a = TopLevel(u"FaxWatchClass", u"A caption long enough to outlast the next one");
    ASSERT_TRUE(a);
    EXPECT_TRUE(SetPropW(a, u"A property with a rather long name", reinterpret_cast<HANDLE>(12345678)));
    EXPECT_TRUE(SetPropW(a, u"Short", reinterpret_cast<HANDLE>(5)));
    EXPECT_EQ(RemovePropW(a, u"A property with a rather long name"), reinterpret_cast<HANDLE>(12345678));
    EXPECT_TRUE(SetWindowTextW(a, u"Short"));
    EXPECT_EQ(FindWindowW(nullptr, u"Short"), a);
    EXPECT_EQ(FindWindowW(nullptr, u"A caption long enough to outlast the next one"), nullptr);
    EXPECT_EQ(GetPropW(a, u"Short"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropW(a, u"A property with a rather long name"), nullptr);
    // As other processes read the record.
    const auto shared = platform::FindSharedWindow(a);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->caption, u"Short");
    EXPECT_EQ(shared->className, u"FaxWatchClass");
    // Properties are kept by their names folded to one case.
    auto prop = [&](std::u16string_view name) { return platform::GetSharedWindowProp(a, platform::FoldCase(name)); };
    EXPECT_EQ(prop(u"Short"), ULONG_PTR{5});
    EXPECT_EQ(prop(u"A property with a rather long name"), std::nullopt);
    EXPECT_TRUE(SetPropW(a, u"Again", reinterpret_cast<HANDLE>(9)));
    EXPECT_EQ(prop(u"Again"), ULONG_PTR{9});
    EXPECT_EQ(prop(u"Short"), ULONG_PTR{5});
    std::vector<HWND> all;
    EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&all)));
    EXPECT_EQ(all, std::vector<HWND>{a});
    DestroyWindow(a);
}

// A message put in this process's machine queue (as the device tree does
// for every top-level window) is taken at the next turn of a loop, after
// turns that found nothing too, and so on the next machine this process
// plays.
TEST(WindowsTopLevel, MessageQueuedThroughTheMachineIsTakenAtTheNextTurn) {
    for (int machineNumber = 0; machineNumber < 2; ++machineNumber) {
        SCOPED_TRACE(machineNumber);
        platform_testing::TempMachine machine;
        HWND a = TopLevel(u"QueueClass", u"Queue");
        ASSERT_TRUE(a);
        MSG msg{};
        for (int turn = 0; turn < 3; ++turn)
            EXPECT_FALSE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_REMOVE));
        for (UINT n : {1u, 2u}) {
            ASSERT_TRUE(platform::PostToSharedWindow(a, WM_APP + n, n, 0));
            ASSERT_TRUE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_REMOVE));
            EXPECT_EQ(msg.message, WM_APP + n);
            EXPECT_EQ(msg.wParam, WPARAM{n});
        }
        EXPECT_FALSE(PeekMessageW(&msg, a, WM_APP, WM_APP + 10, PM_REMOVE));
        DestroyWindow(a);
    }
}

// Starts window_owner as FaxWatch.exe and finds its window.
HWND StartWindowOwner(PROCESS_INFORMATION& pi) {
    platform_testing::InstallProgram("window_owner", u"C:\\Fax\\FaxWatch.exe");
    std::u16string line = u"C:\\Fax\\FaxWatch.exe \"Fax Watch\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    pi = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // The window appears once the child has run its first lines (or the child ended early).
    HWND window = nullptr;
    DWORD code = STILL_ACTIVE;
    while (!(window = FindWindowW(u"ZeruvTestWindow", u"Fax Watch")) && GetExitCodeProcess(pi.hProcess, &code) &&
           code == STILL_ACTIVE)
        sched_yield();
    return window;
}

TEST(WindowsTopLevel, AnotherProcessWindowIsSeenAndClosed) {
    platform_testing::TempMachine machine;
    PROCESS_INFORMATION pi;
    HWND window = StartWindowOwner(pi);
    ASSERT_NE(window, nullptr);
    DWORD code = STILL_ACTIVE;
    while (!GetPropW(window, u"ZeruvMarker") && GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE)
        sched_yield();
    EXPECT_EQ(GetPropW(window, u"ZeruvMarker"), reinterpret_cast<HANDLE>(42));
    WCHAR caption[32] = {};
    EXPECT_EQ(GetWindowTextW(window, caption, 32), 9);
    EXPECT_EQ(std::u16string(caption), u"Fax Watch");
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    EXPECT_EQ(pid, pi.dwProcessId);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(SetForegroundWindow(window));
    // The owner's message loop takes it; its window procedure closes the window.
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 9u);
    // Its window went with it.
    EXPECT_EQ(FindWindowW(u"ZeruvTestWindow", nullptr), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

LRESULT AnswerSeventy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_APP + 3 ? 70 : DefWindowProcW(window, message, wParam, lParam);
}

TEST(WindowsTopLevel, SendToAnotherProcessReturnsItsAnswer) {
    platform_testing::TempMachine machine;
    PROCESS_INFORMATION pi;
    HWND window = StartWindowOwner(pi);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 20, 2), 42);
    // The child sends back to us while we wait for its answer: we answer meanwhile.
    HWND mine = TopLevel(u"ZeruvSender", u"Sender");
    SetWindowLongPtrW(mine, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnswerSeventy));
    EXPECT_EQ(SendMessageW(window, WM_APP + 2, reinterpret_cast<WPARAM>(mine), 0), 71);
    DWORD_PTR answer = 0;
    EXPECT_EQ(SendMessageTimeoutW(window, WM_APP + 1, 1, 1, SMTO_NORMAL, 1000, &answer), 1);
    EXPECT_EQ(answer, 3u);

    // A receiver that does not answer in time: 0 and a timeout, as SendMessageTimeoutW.
    SetLastError(0);
    answer = 99;
    EXPECT_EQ(SendMessageTimeoutW(window, WM_APP + 4, 0, 0, SMTO_NORMAL, 20, &answer), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    EXPECT_EQ(answer, 99u);

    // Once it has ended, sending fails at once.
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 20, 2), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(mine);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Minimising, restoring and the last active pop-up reach a window of
// another process as they reach one of this process.
TEST(WindowsTopLevel, AnotherProcessWindowIsMinimisedRestoredAndItsPopupFound) {
    platform_testing::TempMachine machine;
    PROCESS_INFORMATION pi;
    HWND window = StartWindowOwner(pi);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0); // its loop runs
    EXPECT_EQ(GetLastActivePopup(window), window) << "no pop-up yet";
    EXPECT_FALSE(IsIconic(window));

    // The system menu's Minimize: still a visible window, now iconic.
    EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_TRUE(IsWindowVisible(window));
    // Restored by another process: done once the owner has taken its
    // messages, which a sent message behind it shows.
    EXPECT_TRUE(ShowWindow(window, SW_RESTORE));
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_FALSE(IsIconic(window));
    // A command that shows without restoring keeps it minimised.
    EXPECT_EQ(SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    ShowWindow(window, SW_SHOW);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_TRUE(IsIconic(window));
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_FALSE(IsIconic(window));

    auto popup = reinterpret_cast<HWND>(SendMessageW(window, WM_APP + 5, 0, 0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetLastActivePopup(window), popup);
    EXPECT_EQ(GetLastActivePopup(popup), popup) << "it owns nothing";
    // A hidden or disabled pop-up is passed over.
    EXPECT_TRUE(ShowWindow(popup, SW_HIDE));
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_EQ(GetLastActivePopup(window), window);
    ShowWindow(popup, SW_SHOWNORMAL);
    EXPECT_EQ(SendMessageW(window, WM_APP + 1, 0, 0), 0);
    EXPECT_EQ(GetLastActivePopup(window), popup);

    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(ShowWindow(window, SW_RESTORE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsIconic(window));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// In this process too, a minimised window stays visible and keeps its
// state through commands that only show it.
TEST(WindowsTopLevel, MinimisedWindowsStayVisibleUntilRestored) {
    platform_testing::TempMachine machine;
    HWND a = TopLevel(u"ZeruvIconic", u"Iconic");
    ASSERT_NE(a, nullptr);
    struct Case {
        int command;
        bool visible, iconic;
    };
    const Case cases[] = {{SW_SHOW, true, false},          {SW_MINIMIZE, true, true},    {SW_SHOW, true, true},
                          {SW_SHOWNA, true, true},         {SW_RESTORE, true, false},    {SW_SHOWMINIMIZED, true, true},
                          {SW_HIDE, false, true},          {SW_SHOWNORMAL, true, false}, {SW_SHOWMINNOACTIVE, true, true},
                          {SW_SHOWNOACTIVATE, true, false}};
    for (const Case& c : cases) {
        ShowWindow(a, c.command);
        EXPECT_EQ(IsWindowVisible(a) != FALSE, c.visible) << c.command;
        EXPECT_EQ(IsIconic(a) != FALSE, c.iconic) << c.command;
    }
    EXPECT_EQ(DefWindowProcW(a, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_TRUE(IsIconic(a));
    EXPECT_EQ(DefWindowProcW(a, WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    EXPECT_FALSE(IsIconic(a));
    DestroyWindow(a);
}

// A right-to-left program mirrors the windows it makes without a parent or
// owner; children and owned windows follow their own rules.
TEST(WindowsTopLevel, TheProcessDefaultLayoutMirrorsWindowsOfNoParentOrOwner) {
    platform_testing::TempMachine machine;
    DWORD layout = 0xdeadbeef;
    ASSERT_TRUE(GetProcessDefaultLayout(&layout));
    EXPECT_EQ(layout, 0u);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetProcessDefaultLayout(0x8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HWND plain = TopLevel(u"LayoutWindow", u"Plain");
    ASSERT_TRUE(SetProcessDefaultLayout(LAYOUT_RTL));
    ASSERT_TRUE(GetProcessDefaultLayout(&layout));
    EXPECT_EQ(layout, static_cast<DWORD>(LAYOUT_RTL));
    HWND mirrored = TopLevel(u"LayoutWindow", u"Mirrored");
    HWND owned = CreateWindowExW(0, u"LayoutWindow", u"Owned", WS_POPUP, 0, 0, 20, 20, plain, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"LayoutWindow", u"Child", WS_CHILD, 0, 0, 20, 20, plain, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetProcessDefaultLayout(0));
    auto isMirrored = [](HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; };
    EXPECT_FALSE(isMirrored(plain));
    EXPECT_TRUE(isMirrored(mirrored));
    EXPECT_FALSE(isMirrored(owned));
    EXPECT_FALSE(isMirrored(child));
    for (HWND w : {child, owned, mirrored, plain})
        DestroyWindow(w);
}

} // namespace
