// Installers as programs of the machine: one runs at a time; a second start
// brings the running install frame forward and ends silently, and raises
// nothing while an uninstall frame runs.
#include <gtest/gtest.h>

#include <sched.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/win_errors.h"
#include "platform/window.h"
#include "platform_testing/programs.h"
#include "platform_testing/temp_machine.h"
#include "setup_wizard/installer_startup.h"

namespace {

const std::u16string kSetup = u"C:\\ZE-RUV Setup\\SetupX64.exe";
const std::u16string kAutorun = u"C:\\ZE-RUV Setup\\Autorun.exe";

class InstallerProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        platform_testing::InstallProgram("SetupX64.exe", kSetup);
        platform_testing::InstallProgram("SetupCFG.xml", u"C:\\ZE-RUV Setup\\SetupCFG.xml");
        // A window of this test in front, which a second start must pass.
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"InstallerTestFront";
        RegisterClassExW(&wc);
        front = CreateWindowExW(0, u"InstallerTestFront", u"front", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(front, nullptr);
    }
    void TearDown() override {
        if (front)
            DestroyWindow(front);
    }

    static PROCESS_INFORMATION Start(const std::u16string& program = kSetup) {
        PROCESS_INFORMATION process{};
        EXPECT_TRUE(platform_testing::StartMachineProgram(program, process));
        return process;
    }
    // The install frame once the process shows it; null when it ended first.
    static HWND WaitForFrame(const PROCESS_INFORMATION& process) {
        DWORD code = STILL_ACTIVE;
        HWND frame = nullptr;
        while (!(frame = FindWindowW(kInstallFrameClass, nullptr)) && GetExitCodeProcess(process.hProcess, &code) &&
               code == STILL_ACTIVE)
            sched_yield();
        return frame;
    }
    static DWORD Finish(PROCESS_INFORMATION& process) {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }

    // Another installer started with this test's window in front: it ends
    // at once; the window in front afterwards.
    HWND ForegroundAfterAnotherStart() {
        EXPECT_TRUE(SetForegroundWindow(front));
        PROCESS_INFORMATION another = Start();
        EXPECT_EQ(Finish(another), 0u);
        return GetForegroundWindow();
    }
    // Cancels the frame and waits for its process to end well.
    static void CloseFrame(HWND frame, PROCESS_INFORMATION& process) {
        EXPECT_TRUE(PostMessageW(frame, WM_COMMAND, IDCANCEL, 0));
        EXPECT_EQ(Finish(process), 0u);
    }

    platform_testing::TempMachine machine;
    HWND front = nullptr;
};

TEST_F(InstallerProcesses, ASecondStartBringsTheRunningFrameForwardAndEnds) {
    PROCESS_INFORMATION first = Start();
    HWND frame = WaitForFrame(first);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ForegroundAfterAnotherStart(), frame);
    EXPECT_EQ(FindWindowW(kInstallFrameClass, nullptr), frame) << "still the one frame";
    CloseFrame(frame, first);
    // The mutex went with the frame: the next installer runs.
    HANDLE probe = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(probe);
}

// A minimised frame of another process comes back restored.
TEST_F(InstallerProcesses, ASecondStartRestoresAMinimisedFrame) {
    PROCESS_INFORMATION first = Start();
    HWND frame = WaitForFrame(first);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SendMessageW(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    ASSERT_TRUE(IsIconic(frame));
    EXPECT_EQ(ForegroundAfterAnotherStart(), frame);
    // The restore reached the frame's process before a message sent after it.
    SendMessageW(frame, WM_NULL, 0, 0);
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_TRUE(IsWindowVisible(frame));
    CloseFrame(frame, first);
}

// An uninstall frame holds the same mutex under its own class: the second
// start finds no install frame and raises nothing.
TEST_F(InstallerProcesses, NothingIsRaisedWhileAnUninstallFrameRuns) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
    ASSERT_NE(mutex, nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kUninstallFrameClass;
    RegisterClassExW(&wc);
    HWND uninstall = CreateWindowExW(0, kUninstallFrameClass, u"Uninstall", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                     nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(uninstall, nullptr);
    EXPECT_EQ(ForegroundAfterAnotherStart(), front);
    EXPECT_EQ(FindWindowW(kInstallFrameClass, nullptr), nullptr);

    DestroyWindow(uninstall);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// From the disc: Autorun's splash fades on the virtual clock and starts the
// installer build of the processor, whose frame opens; the installer
// started again raises that frame and ends.
TEST_F(InstallerProcesses, AutorunStartsOneInstallerWhoseFrameOpens) {
    ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0}));
    platform_testing::InstallProgram("Autorun.exe", kAutorun);
    PROCESS_INFORMATION autorun = Start(kAutorun);
    EXPECT_EQ(Finish(autorun), 0u);
    const std::vector<DWORD> installers = platform_testing::RunningProcesses(u"SetupX64.exe");
    ASSERT_EQ(installers.size(), 1u);
    PROCESS_INFORMATION first{};
    first.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, installers[0]);
    ASSERT_NE(first.hProcess, nullptr);
    HWND frame = WaitForFrame(first);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(ForegroundAfterAnotherStart(), frame);
    EXPECT_EQ(platform_testing::RunningProcesses(u"SetupX64.exe").size(), 1u);
    CloseFrame(frame, first);
    platform::UseRealClock();
}

} // namespace
