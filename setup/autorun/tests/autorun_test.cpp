// The launcher's splash on the virtual clock: which installer it asks for,
// that it asks once, and what the keyboard and a system close do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autorun/autorun_dlg.h"
#include "fake_system_calls.h"
#include "platform/clock.h"
#include "platform/test_user.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform_testing/temp_machine.h"

namespace {

class AutorunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2026, 12, 1, 14, 9, 0, 0, 0})); }
    void TearDown() override { platform::UseRealClock(); }

    // A splash that has painted nothing yet, so only the test moves it on.
    HWND OpenUnpainted(CAutorunDlg& splash) {
        HWND window = splash.Create();
        if (window)
            ValidateRect(window, nullptr);
        return window;
    }

    platform_testing::TempMachine machine;
    FakeSystemCalls calls;
    platform::TestUser user;
};

TEST_F(AutorunTest, NativeProcessorPicksTheInstallerBuild) {
    struct Case {
        WORD architecture;
        bool hasNativeSystemInfo;
        const char* installer;
    } cases[] = {
        {PROCESSOR_ARCHITECTURE_AMD64, true, "SetupX64.exe"}, {PROCESSOR_ARCHITECTURE_IA64, true, "SetupX64.exe"},
        {PROCESSOR_ARCHITECTURE_INTEL, true, "Setup.exe"},    {12 /* ARM64 */, true, "Setup.exe"},
        {PROCESSOR_ARCHITECTURE_AMD64, false, "Setup.exe"},
    };
    for (const Case& c : cases) {
        calls.architecture = c.architecture;
        calls.hasNativeSystemInfo = c.hasNativeSystemInfo;
        std::vector<std::u16string> started;
        AutorunInitInstance([&](const std::u16string& name) { started.push_back(name); });
        ASSERT_EQ(started.size(), 1u) << c.architecture;
        EXPECT_EQ(platform::ToUtf8(started[0]), c.installer) << c.architecture;
    }
}

// Fade-in 800 ms, then on the first paint 500 ms and a 1,500 ms fade-out.
TEST_F(AutorunTest, FirstPaintStartsOnceAfterTheFades) {
    std::vector<std::u16string> started;
    const ULONGLONG begin = GetTickCount64();
    AutorunInitInstance([&](const std::u16string& name) { started.push_back(name); });
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(GetTickCount64() - begin, 800u + 500u + 1500u);
}

TEST_F(AutorunTest, TimerOrPaintWhicheverComesFirstLaunchesOnce) {
    for (bool timerFirst : {true, false}) {
        SCOPED_TRACE(timerFirst ? "timer first" : "paint first");
        CAutorunDlg splash;
        HWND window = OpenUnpainted(splash);
        ASSERT_NE(window, nullptr);
        const ULONGLONG begin = GetTickCount64();
        if (timerFirst)
            user.Wait(500);
        else
            InvalidateRect(window, nullptr, TRUE);
        user.PumpUntilIdle();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(platform::ToUtf8(splash.InstallerToStart()), "SetupX64.exe");
        // The WM_CLOSE the timer posted found no window: no second fade.
        user.Wait(2000);
        EXPECT_EQ(GetTickCount64() - begin, (timerFirst ? 500u : 0u) + 500u + 1500u + 2000u);
    }
}

TEST_F(AutorunTest, KeysChangeNothingAndASystemCloseStartsNothing) {
    CAutorunDlg splash;
    HWND window = OpenUnpainted(splash);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(window, kSplashProperty)), kSplashMark);
    for (UINT key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        user.PressKey(window, key);
        EXPECT_TRUE(IsWindow(window)) << key;
        EXPECT_TRUE(IsWindowVisible(window)) << key;
    }
    EXPECT_TRUE(splash.InstallerToStart().empty());

    const ULONGLONG begin = GetTickCount64();
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    user.PumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(splash.InstallerToStart().empty());
    EXPECT_EQ(GetTickCount64() - begin, 1500u);
}

TEST_F(AutorunTest, SecondStartRaisesTheFirstSplashAndStartsNothing) {
    CAutorunDlg first;
    HWND window = OpenUnpainted(first);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_HIDE);
    std::vector<std::u16string> started;
    EXPECT_FALSE(AutorunInitInstance([&](const std::u16string& name) { started.push_back(name); }));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
}

} // namespace
