// Windows and messages: classes, creation and destruction, long values,
// focus, sending across threads, posting, timers on the virtual clock, painting.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/icons.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/window_picture.h"
#include "platform_testing/temp_machine.h"

namespace {

// Every message a "Recorder" window gets, as "<window id>:<message>".
std::vector<std::string> received;

LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(std::to_string(GetWindowLongPtrW(window, GWLP_ID)) + ":" + std::to_string(message));
    if (message == WM_USER + 1)
        return static_cast<LRESULT>(wParam * 2);
    if (message == WM_USER + 2) // destroys itself while handling a message
        DestroyWindow(window);
    if (message == WM_USER + 3) // sends itself the message it handles, for ever
        return SendMessageW(window, message, wParam, lParam) + 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowsCore : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Recorder;
        wc.cbWndExtra = 16;
        wc.lpszClassName = u"Recorder";
        RegisterClassExW(&wc); // once per process: later calls fail as the class exists
        received.clear();
    }
    HWND Top(int id = 1) {
        return CreateWindowExW(0, u"Recorder", u"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 100, nullptr,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
    HWND Child(HWND parent, int id) {
        return CreateWindowExW(0, u"Recorder", u"child", WS_CHILD | WS_VISIBLE, 5, 6, 30, 20, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }
    std::vector<std::string> Of(UINT message) {
        std::vector<std::string> out;
        for (auto& r : received)
            if (r.substr(r.find(':') + 1) == std::to_string(message))
                out.push_back(r.substr(0, r.find(':')));
        return out;
    }
    platform_testing::TempMachine machine;
};

TEST_F(WindowsCore, ClassesAndCreationErrors) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = u"recorder";
    SetLastError(0xdeadbeef);
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    SetLastError(0xdeadbeef);
    EXPECT_EQ(CreateWindowExW(0, u"Recorder", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TLW_WITH_WSCHILD));

    HWND top = Top();
    WCHAR name[16];
    EXPECT_EQ(GetClassNameW(top, name, 16), 8);
    EXPECT_EQ(std::u16string(name), u"Recorder");
    DestroyWindow(top);
}

TEST_F(WindowsCore, CreationAndDestructionMessagesInOrder) {
    HWND top = Top(1);
    HWND child = Child(top, 2);
    HWND grandchild = Child(child, 3);
    EXPECT_EQ(Of(WM_NCCREATE), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, grandchild));
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    RECT r;
    GetWindowRect(grandchild, &r); // screen: 10+5+5, 20+6+6
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 32);

    received.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // Parents hear WM_DESTROY before their children, and WM_NCDESTROY after them.
    EXPECT_EQ(Of(WM_DESTROY), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Of(WM_NCDESTROY), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_FALSE(IsWindow(child));

    // A message to a destroyed window is an error, not a call.
    received.clear();
    SetLastError(0xdeadbeef);
    EXPECT_EQ(SendMessageW(child, WM_USER + 1, 4, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageW(child, WM_USER, 0, 0));
    EXPECT_TRUE(received.empty());
}

TEST_F(WindowsCore, ProcedureDestroyingItsWindowAndRunawayRecursion) {
    HWND top = Top();
    EXPECT_EQ(SendMessageW(top, WM_USER + 2, 0, 0), 0);
    EXPECT_FALSE(IsWindow(top));

    top = Top();
    SetLastError(0);
    // Sent to itself without end: stopped, an error, the stack intact.
    LRESULT depth = SendMessageW(top, WM_USER + 3, 0, 0);
    EXPECT_GT(depth, 100);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_STACK_OVERFLOW));
    DestroyWindow(top);
}

LRESULT Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto old = reinterpret_cast<WNDPROC>(GetPropW(window, u"old"));
    if (message == WM_USER + 1)
        return CallWindowProcW(old, window, message, wParam, lParam) + 1;
    return CallWindowProcW(old, window, message, wParam, lParam);
}

TEST_F(WindowsCore, LongValuesPropertiesAndSubclassing) {
    HWND top = Top();
    EXPECT_EQ(SetWindowLongPtrW(top, GWLP_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 77);
    EXPECT_EQ(SetWindowLongPtrW(top, 8, 0x1234567890LL), 0);
    EXPECT_EQ(GetWindowLongPtrW(top, 8), 0x1234567890LL);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetWindowLongPtrW(top, 9), 0); // past the 16 extra bytes
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetWindowLongW(top, GWL_STYLE) & WS_VISIBLE, WS_VISIBLE);

    auto old = SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(Recorder));
    SetPropW(top, u"old", reinterpret_cast<HANDLE>(old));
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 5, 0), 11);

    EXPECT_TRUE(SetWindowTextW(top, u"Caption"));
    WCHAR text[4];
    EXPECT_EQ(GetWindowTextW(top, text, 4), 3); // truncated, terminated
    EXPECT_EQ(std::u16string(text), u"Cap");
    EXPECT_EQ(GetWindowTextLengthW(top), 7);
    DestroyWindow(top);
}

TEST_F(WindowsCore, FocusMovesWithKillBeforeSet) {
    HWND top = Top(1);
    HWND a = Child(top, 2), b = Child(top, 3);
    SetFocus(a);
    received.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "2:" + std::to_string(WM_KILLFOCUS));
    EXPECT_EQ(received[1], "3:" + std::to_string(WM_SETFOCUS));
    EXPECT_EQ(GetFocus(), b);
    // A disabled window loses the focus.
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(b));
    DestroyWindow(top);
}

TEST_F(WindowsCore, SendAcrossThreadsRunsOnTheOwnerThread) {
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> ownerThread{0};
    std::thread owner([&] {
        ownerThread = GetCurrentThreadId();
        window = Top();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        DestroyWindow(window);
    });
    while (!window)
        std::this_thread::yield();
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), ownerThread.load());
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 21, 0), 42);
    // Posting from several threads at once loses nothing.
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                PostMessageW(window, WM_USER + 9, 0, 0);
        });
    for (auto& p : posters)
        p.join();
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 1, 0), 2); // handled after the posts were queued
    PostThreadMessageW(ownerThread, WM_QUIT, 0, 0);
    PostMessageW(window, WM_QUIT, 0, 0);
    owner.join();
    EXPECT_EQ(Of(WM_USER + 9).size(), 200u);
}

TEST_F(WindowsCore, TimersFireOnTheVirtualClock) {
    SYSTEMTIME start{2024, 1, 1, 1, 8, 0, 0, 0};
    ASSERT_TRUE(platform::UseVirtualClock(start));
    HWND top = Top();
    ULONGLONG before = GetTickCount64();
    EXPECT_EQ(SetTimer(top, 5, 1000, nullptr), 5u);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)); // painting comes first
    DispatchMessageW(&msg);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)); // not yet due
    // Waiting moves the virtual clock to the timer instead of sleeping.
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(GetTickCount64() - before, 1000u);
    EXPECT_TRUE(KillTimer(top, 5));
    EXPECT_FALSE(KillTimer(top, 5));
    DestroyWindow(top);
    platform::UseRealClock();
}

LRESULT Painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(window, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT r{0, 0, 10, 10};
        FillRect(hdc, &r, red);
        DeleteObject(red);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowsCore, PaintingDrawsOnTheWindowPicture) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Painter;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"Painter";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, u"Painter", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr,
                               nullptr);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_TRUE(UpdateWindow(top));
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(top, picture));
    EXPECT_EQ(picture.width, 20);
    EXPECT_EQ(picture.pixels[0], 0xFF0000u);        // painted red
    EXPECT_EQ(picture.pixels[15 * 20 + 15], 0xFFFFFFu); // erased with the class brush
    DestroyWindow(top);
}

// A hidden window keeps what needs painting: the queue gives it WM_PAINT
// only once it shows.
TEST_F(WindowsCore, HiddenWindowsGetNoPaintUntilShown) {
    HWND top = CreateWindowExW(0, u"Recorder", u"hidden", WS_POPUP, 0, 0, 50, 50, nullptr,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(7)), nullptr, nullptr);
    InvalidateRect(top, nullptr, TRUE);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    ShowWindow(top, SW_SHOWNA);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, top);
    DestroyWindow(top);
}

// A minimised window of a class with an icon gets WM_ICONERASEBKGND where
// others get WM_ERASEBKGND; the default fills it with what lies behind:
// the desktop behind a top-level window, the parent's class brush behind a child.
TEST_F(WindowsCore, MinimisedWindowWithAClassIconErasesItsIconBackground) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = u"IconRecorder";
    RegisterClassExW(&wc);
    WNDCLASSEXW info{};
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"IconRecorder", &info));
    EXPECT_EQ(info.hIcon, wc.hIcon);

    HWND withIcon = CreateWindowExW(0, u"IconRecorder", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 90, nullptr,
                                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND plain = Top(2);
    const auto repaint = [&](bool minimised) {
        for (HWND window : {withIcon, plain}) {
            ShowWindow(window, minimised ? SW_MINIMIZE : SW_RESTORE);
            InvalidateRect(window, nullptr, TRUE);
        }
        received.clear();
        UpdateWindow(withIcon);
        UpdateWindow(plain);
    };
    repaint(false);
    EXPECT_EQ(Of(WM_ERASEBKGND), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Of(WM_ICONERASEBKGND).empty());
    repaint(true);
    EXPECT_EQ(Of(WM_ICONERASEBKGND), std::vector<std::string>{"1"});
    EXPECT_EQ(Of(WM_ERASEBKGND), std::vector<std::string>{"2"}) << "no class icon: the plain erase";

    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(withIcon, picture));
    EXPECT_EQ(picture.pixels[std::size_t((picture.height - 10) * picture.width + picture.width / 2)],
              0x3A6EA5u)
        << "the desktop's colour, not the class brush";
    repaint(false);
    ASSERT_TRUE(platform::PictureOfWindow(withIcon, picture));
    EXPECT_EQ(picture.pixels[std::size_t((picture.height - 10) * picture.width + picture.width / 2)], 0xFFFFFFu);

    HWND onBrush = Child(withIcon, 3), onNothing = Child(plain, 4);
    HDC dc = GetDC(onBrush);
    EXPECT_EQ(DefWindowProcW(onBrush, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(onBrush, dc);
    dc = GetDC(onNothing);
    EXPECT_EQ(DefWindowProcW(onNothing, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0)
        << "a parent without a brush leaves it to the window";
    ReleaseDC(onNothing, dc);
    DestroyWindow(withIcon);
    DestroyWindow(plain);
}

TEST_F(WindowsCore, SystemMenuHasCloseAndGoesWithItsWindow) {
    HWND frame = CreateWindowExW(0, u"Recorder", u"frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    HMENU menu = GetSystemMenu(frame, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(frame, FALSE), menu) << "one menu per window";
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetSystemMenu(frame, TRUE), nullptr);
    HMENU fresh = GetSystemMenu(frame, FALSE);
    EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u) << "reverted";
    DestroyWindow(frame);
    EXPECT_EQ(GetMenuItemCount(fresh), -1) << "destroyed with the window";
    EXPECT_EQ(GetSystemMenu(frame, FALSE), nullptr);

    // Windows have no frame: a client rectangle is its window rectangle.
    RECT rect{0, 0, 318, 299};
    EXPECT_TRUE(AdjustWindowRectEx(&rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0));
    EXPECT_EQ(rect.right, 318);
    EXPECT_EQ(rect.bottom, 299);
}

} // namespace

namespace {

LRESULT Limited(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {150, 80};
        info->ptMaxTrackSize = {400, 300};
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// Only a resizable top-level window is held to the tracking size it asks for.
TEST_F(WindowsCore, ResizingKeepsTheTrackingSizeTheWindowAsksFor) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Limited;
    wc.lpszClassName = u"Limited";
    RegisterClassExW(&wc);
    HWND resizable = CreateWindowExW(0, u"Limited", u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    HWND fixed = CreateWindowExW(0, u"Limited", u"", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND child = CreateWindowExW(0, u"Limited", u"", WS_CHILD | WS_THICKFRAME, 0, 0, 20, 10, resizable, nullptr,
                                 nullptr, nullptr);
    struct Case {
        HWND window;
        int cx, cy;
        LONG width, height;
    };
    const Case cases[] = {
        {resizable, 100, 50, 150, 80}, {resizable, 500, 500, 400, 300}, {resizable, 300, 200, 300, 200},
        {fixed, 100, 50, 100, 50},     {child, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SetWindowPos(c.window, nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER));
        RECT r{};
        GetWindowRect(c.window, &r);
        EXPECT_EQ(r.right - r.left, c.width) << c.cx;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.cy;
    }
    DestroyWindow(fixed);
    DestroyWindow(resizable);
}

TEST_F(WindowsCore, StandardCursorsAndTheThreadsOwn) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(hand, nullptr);
    EXPECT_NE(arrow, hand);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTATOM(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    HCURSOR before = SetCursor(arrow);
    EXPECT_EQ(SetCursor(hand), arrow);
    EXPECT_EQ(GetCursor(), hand);
    HCURSOR other = arrow;
    std::thread([&] { other = GetCursor(); }).join();
    EXPECT_EQ(other, nullptr);
    SetCursor(before);
}
