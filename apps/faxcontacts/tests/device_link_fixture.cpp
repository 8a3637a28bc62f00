#include "device_link_fixture.h"

#include "platform/sync.h"
#include "platform/window.h"
#include "platform/winsock.h"

namespace device_test {

namespace {

constexpr const char16_t* kNoticeClass = u"DeviceLinkTestNotices";

LRESULT NoticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<NoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == NoticeWindow::kMessage) {
        self->onNotice(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void StartSockets() {
    WSADATA data{};
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
}

void StopSockets() { WSACleanup(); }

void PumpThreadMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

StopEvent::StopEvent() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { EXPECT_NE(handle, nullptr); }

StopEvent::~StopEvent() { CloseHandle(handle); }

NoticeWindow::NoticeWindow(std::function<void(UINT_PTR)> onNotice) : onNotice(std::move(onNotice)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = NoticeProc;
    windowClass.lpszClassName = kNoticeClass;
    RegisterClassExW(&windowClass); // fails harmlessly when already there
    hwnd = CreateWindowExW(0, kNoticeClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

NoticeWindow::~NoticeWindow() { DestroyWindow(hwnd); }

} // namespace device_test
