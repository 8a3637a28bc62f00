// The launcher's splash on the virtual clock: which installer it asks for,
// that it asks once, and what the keyboard and a system close do.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "autorun/autorun_dlg.h"
#include "fake_system_calls.h"
#include "platform/clock.h"
#include "platform/test_user.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/gdi.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/window_picture.h"
#include "platform_testing/programs.h"
#include "platform_testing/resource_pictures.h"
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

// The same with a real second Autorun: a process of its own finds this
// splash, hidden or minimised, brings it back and forward, and ends without
// starting an installer.
TEST_F(AutorunTest, SecondAutorunProcessRaisesTheSplashOfTheFirst) {
    const std::u16string folder = u"C:\\ZE-RUV Setup\\";
    platform_testing::InstallProgram("Autorun.exe", folder + u"Autorun.exe");
    platform_testing::InstallProgram("SetupX64.exe", folder + u"SetupX64.exe");
    platform_testing::InstallProgram("SetupX64.exe", folder + u"Setup.exe");
    for (int away : {SW_HIDE, SW_MINIMIZE}) {
        SCOPED_TRACE(away == SW_HIDE ? "hidden" : "minimised");
        CAutorunDlg first;
        HWND window = OpenUnpainted(first);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, away);
        PROCESS_INFORMATION second{};
        ASSERT_TRUE(platform_testing::StartMachineProgram(folder + u"Autorun.exe", second));
        // Take what it asks of the splash, but paint nothing: a first paint
        // would start this splash's own launch.
        MSG msg;
        while (WaitForSingleObject(second.hProcess, 0) == WAIT_TIMEOUT) {
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            sched_yield();
        }
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(second.hProcess, &code));
        EXPECT_EQ(code, 0u);
        CloseHandle(second.hThread);
        CloseHandle(second.hProcess);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_FALSE(IsIconic(window));
        EXPECT_EQ(GetForegroundWindow(), window);
        EXPECT_TRUE(first.InstallerToStart().empty());
        EXPECT_TRUE(platform_testing::RunningProcesses(u"SetupX64.exe").empty()) << "an installer started";
        EXPECT_TRUE(platform_testing::RunningProcesses(u"Setup.exe").empty()) << "an installer started";
        DestroyWindow(window);
    }
}

// The splash for a person to look at: what it draws (its whole look comes
// from its background, picture 129) caught in a bitmap of its size, as a
// first paint would start the launch and hide it.
TEST_F(AutorunTest, PictureOfTheSplash) {
    CAutorunDlg splash;
    HWND window = OpenUnpainted(splash);
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(target, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    EXPECT_TRUE(SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    platform::Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    for (LONG i = 0; i < client.right * client.bottom; ++i)
        picture.pixels.push_back(pixels[i] & 0xFFFFFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
    const auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "autorun";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::SavePicturePng(picture, folder / "splash.png"));
    // The picture stretched over the whole window, its deep blue in the corner.
    const platform_testing::PictureSummary shown =
        platform_testing::SummarisePicture(picture.width, picture.height, picture.pixels);
    EXPECT_TRUE(shown.LooksDrawn()) << shown;
    const std::uint32_t corner = picture.pixels.front();
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(corner >> shift & 0xFF), 0x2C4A74 >> shift & 0xFF, 8)
            << std::hex << corner;
}

// The launcher as it lies on the disc carries its splash at the size the
// window stretches from.
TEST_F(AutorunTest, TheProgramCarriesTheSplashPicture) {
    platform_testing::InstallProgram("Autorun.exe", u"C:\\Disc\\Autorun.exe");
    HMODULE program = LoadLibraryExW(u"C:\\Disc\\Autorun.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    const platform_testing::PictureSummary splash = platform_testing::ReadResourcePicture(program, 129);
    ASSERT_TRUE(splash.found);
    EXPECT_EQ(splash.width, 500);
    EXPECT_EQ(splash.height, 301);
    EXPECT_TRUE(splash.LooksDrawn()) << splash;
    FreeLibrary(program);
}

} // namespace
