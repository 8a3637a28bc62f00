// Maximised windows fill the work area the machine's screen and task bar
// leave, are told so with WM_SIZE, and go back where they were.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/temp_machine.h"

namespace {

std::vector<std::pair<WPARAM, LPARAM>> g_sizes;

LRESULT SizeRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE)
        g_sizes.emplace_back(wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Framed(DWORD style) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SizeRecorder;
    wc.lpszClassName = u"SizeRecorder";
    RegisterClassExW(&wc);
    g_sizes.clear();
    return CreateWindowExW(0, u"SizeRecorder", u"Cover", style, 30, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
}

RECT WindowRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TEST(WindowPlacement, MaximisedFillsTheWorkAreaUnderItsTitleBarAndRestores) {
    platform_testing::TempMachine machine;
    HWND window = Framed(WS_OVERLAPPEDWINDOW);
    ASSERT_NE(window, nullptr);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1280);
    EXPECT_EQ(work.bottom, 1024 - 40);
    const LONG caption = GetSystemMetrics(SM_CYCAPTION);

    EXPECT_FALSE(ShowWindow(window, SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(window));
    EXPECT_TRUE(IsWindowVisible(window));
    const RECT full = WindowRect(window);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, caption);
    EXPECT_EQ(full.right, 1280);
    EXPECT_EQ(full.bottom, 1024 - 40);
    EXPECT_EQ(full.right - full.left, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(full.bottom - full.top, GetSystemMetrics(SM_CYFULLSCREEN));
    ASSERT_FALSE(g_sizes.empty());
    EXPECT_EQ(g_sizes.back().first, WPARAM(SIZE_MAXIMIZED));
    EXPECT_EQ(g_sizes.back().second, MAKELPARAM(1280, 1024 - 40 - caption));
    // Its picture is the work area: the title bar, no frame.
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(window, picture));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 1024 - 40);
    // Its title bar ends in the close, restore and minimise buttons (button face), then starts at once.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t facePixel = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    int buttons = 0;
    for (LONG x = picture.width - 60; x < picture.width; ++x)
        buttons += picture.pixels[static_cast<std::size_t>(4 * picture.width + x)] == facePixel;
    EXPECT_GT(buttons, 20);
    EXPECT_NE(picture.pixels[0], facePixel) << "no frame: the title bar's colour in the corner";

    // Maximising again changes nothing; restoring goes back.
    g_sizes.clear();
    ShowWindow(window, SW_MAXIMIZE);
    EXPECT_TRUE(g_sizes.empty());
    ShowWindow(window, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(window));
    RECT back = WindowRect(window);
    EXPECT_EQ(back.left, 30);
    EXPECT_EQ(back.top, 40);
    EXPECT_EQ(back.right, 330);
    ASSERT_EQ(g_sizes.size(), 1u);
    EXPECT_EQ(g_sizes.back(), std::make_pair(WPARAM(SIZE_RESTORED), MAKELPARAM(300, 200)));
    ASSERT_TRUE(platform::PictureOfWindow(window, picture));
    EXPECT_GT(picture.width, 300) << "a restored window has its frame again";
    DestroyWindow(window);
}

TEST(WindowPlacement, TheMachinesScreenSizesTheWorkArea) {
    platform_testing::TempMachine machine;
    auto settings = platform::GetMachineSettings();
    settings.screenWidth = 1024;
    settings.screenHeight = 768;
    ASSERT_TRUE(platform::SetMachineSettings(settings));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    // A pop-up without a title bar takes the whole work area.
    HWND window = Framed(WS_POPUP);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    RECT full = WindowRect(window);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, 1024);
    EXPECT_EQ(full.bottom, 768 - 40);
    DestroyWindow(window);
}

} // namespace
