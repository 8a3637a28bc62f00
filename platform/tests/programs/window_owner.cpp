// Owns one top-level window ("ZeruvTestWindow", caption from its last
// argument) until another process sends it WM_CLOSE; ends with code 9 then.
#include <sched.h>
#include <unistd.h>

#include "platform/processes.h"
#include "platform/window_registry.h"

int main() {
    ::alarm(60); // never outlives a failed test for long
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HWND window = platform::RegisterSharedWindow(u"ZeruvTestWindow", argc > 1 ? argv[argc - 1] : u"");
    LocalFree(argv);
    SetPropW(window, u"ZeruvMarker", reinterpret_cast<HANDLE>(42));
    for (;;) {
        for (auto& m : platform::TakeSharedWindowMessages())
            if (m.hwnd == window && m.message == WM_CLOSE)
                return 9; // the window goes with its process
        ::usleep(1000);
    }
}
