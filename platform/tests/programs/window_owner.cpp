// Owns one top-level window ("ZeruvTestWindow", caption from its last
// argument) until another process sends it WM_CLOSE; ends with code 9 then.
// Sent messages it answers: WM_APP+1 with wParam*2+lParam; WM_APP+2 with
// one more than the window wParam answers WM_APP+3; WM_APP+4 after stalling
// for 300 ms (a hung receiver); WM_APP+5 with a new shown pop-up window the
// window owns.
#include <unistd.h>

#include "platform/processes.h"
#include "platform/window.h"

namespace {

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(9);
        return 0;
    }
    switch (message) {
    case WM_APP + 1:
        return static_cast<LRESULT>(wParam * 2) + lParam;
    case WM_APP + 2:
        return SendMessageW(reinterpret_cast<HWND>(wParam), WM_APP + 3, 0, 0) + 1;
    case WM_APP + 4:
        ::usleep(300000);
        return 1;
    case WM_APP + 5:
        return reinterpret_cast<LRESULT>(CreateWindowExW(0, u"ZeruvTestWindow", u"Pop-up", WS_POPUP | WS_VISIBLE, 0,
                                                         0, 40, 40, window, nullptr, nullptr, nullptr));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main() {
    ::alarm(60); // never outlives a failed test for long
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.lpszClassName = u"ZeruvTestWindow";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, u"ZeruvTestWindow", argc > 1 ? argv[argc - 1] : u"", WS_OVERLAPPEDWINDOW, 0, 0,
                                  100, 100, nullptr, nullptr, nullptr, nullptr);
    LocalFree(argv);
    SetPropW(window, u"ZeruvMarker", reinterpret_cast<HANDLE>(42));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return static_cast<int>(msg.wParam); // the window went with its message loop
}
