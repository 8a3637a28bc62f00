/*
 * Tests a shared window registry through Win32-style calls, in one process and across two. The
 * first test registers two windows and checks lookup by class and caption, enumeration order,
 * properties, captions, the foreground window and the message queue, and then checks that an
 * unregistered handle is refused. The second test starts a child program, waits for the window it
 * registers, closes it with a posted WM_CLOSE, and checks that the child's exit takes its window
 * and the foreground with it.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/processes.h"
#include "platform/window_registry.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

// EnumWindows callback: the LPARAM carries the address of the caller's vector, each handle is
// appended in enumeration order, and returning TRUE keeps the enumeration going.
BOOL collect(HWND h, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(h);
    return TRUE;
}

TEST(WindowRegistry, WindowsAreFoundByClassCaptionAndProperty) {
    platform_testing::TempMachine machine;
    HWND a = RegisterSharedWindow(u"FaxWatchClass", u"Fax Watch");
    HWND b = RegisterSharedWindow(u"OtherClass", u"Fax Watch");
    EXPECT_NE(a, b);
    EXPECT_EQ(FindWindowW(u"faxwatchclass", nullptr), a); // class names compare without case
    EXPECT_EQ(FindWindowW(nullptr, u"Fax Watch"), b);     // most recent first
    EXPECT_EQ(FindWindowW(nullptr, u"fax watch"), nullptr); // captions compare exactly
    std::vector<HWND> all;
    EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&all)));
    // Enumeration uses the same newest-first order as the caption lookup, so b comes before a.
    EXPECT_EQ(all, (std::vector<HWND>{b, a}));

    EXPECT_TRUE(SetPropW(a, u"Instance", reinterpret_cast<HANDLE>(7)));
    // Property names match without case: the property is set as "Instance", read as "INSTANCE" and
    // removed as "instance", and RemovePropW returns the stored value.
    EXPECT_EQ(GetPropW(a, u"INSTANCE"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(b, u"Instance"), nullptr);
    EXPECT_EQ(RemovePropW(a, u"instance"), reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(GetPropW(a, u"Instance"), nullptr);

    EXPECT_TRUE(SetSharedWindowCaption(a, u"Renamed"));
    EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), a);
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    EXPECT_TRUE(PostToSharedWindow(a, WM_CLOSE, 0, 0));
    // Taking the messages empties the queue, which is why the second take finds nothing.
    auto messages = TakeSharedWindowMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].hwnd, a);
    EXPECT_EQ(messages[0].message, UINT(WM_CLOSE));
    EXPECT_TRUE(TakeSharedWindowMessages().empty());

    UnregisterSharedWindow(a);
    EXPECT_EQ(FindWindowW(u"FaxWatchClass", nullptr), nullptr);
    EXPECT_FALSE(SetForegroundWindow(a));
    // Seeding the last error with a nonzero value shows that SetPropW itself stored
    // ERROR_INVALID_WINDOW_HANDLE.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetPropW(a, u"x", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowRegistry, AnotherProcessWindowIsSeenAndClosed) {
    platform_testing::TempMachine machine;
    platform_testing::InstallProgram("window_owner", u"C:\\Fax\\FaxWatch.exe");
    std::u16string line = u"C:\\Fax\\FaxWatch.exe \"Fax Watch\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The window appears once the child has run its first lines (or the child ended early).
    HWND window = nullptr;
    DWORD code = STILL_ACTIVE;
    // Polls and yields until the window is found or the child stops running; if the child ends
    // first, window stays null and the assertion fails instead of looping forever.
    while (!(window = FindWindowW(u"ZeruvTestWindow", u"Fax Watch")) && GetExitCodeProcess(pi.hProcess, &code) &&
           code == STILL_ACTIVE)
        sched_yield();
    ASSERT_NE(window, nullptr);
    // The marker property may be set after the window appears, so it is awaited in the same way.
    while (!GetPropW(window, u"ZeruvMarker") && GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE)
        sched_yield();
    EXPECT_EQ(GetPropW(window, u"ZeruvMarker"), reinterpret_cast<HANDLE>(42));
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_TRUE(PostToSharedWindow(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 9u);
    // Its window went with it.
    EXPECT_EQ(FindWindowW(u"ZeruvTestWindow", nullptr), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

} // namespace
