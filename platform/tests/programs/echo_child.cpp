// Started by process tests: writes what it was given into the machine, then
// ends with the exit code of its last argument ("--exit N"), or runs until
// it is terminated ("--block").
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"

int main() {
    using namespace platform;
    std::u16string line = GetCommandLineW();
    WCHAR user[64];
    DWORD size = 64;
    GetUserNameW(user, &size);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    STARTUPINFOW si;
    GetStartupInfoW(&si);
    std::ofstream out(HostPath(u"C:\\echo.txt"), std::ios::binary);
    out << ToUtf8(line) << "\n"
        << ToUtf8(user) << "\n"
        << session << "\n"
        << ToUtf8(CurrentDirectory()) << "\n"
        << ((si.dwFlags & STARTF_USESHOWWINDOW) ? static_cast<int>(si.wShowWindow) : -1) << "\n";
    out.close();

    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    std::u16string last = argc > 1 ? argv[argc - 1] : u"";
    std::u16string before = argc > 2 ? argv[argc - 2] : u"";
    LocalFree(argv);
    if (last == u"--block") {
        ::alarm(60); // never outlives a failed test for long
        for (;;)
            ::pause();
    }
    if (before == u"--exit")
        return std::atoi(ToUtf8(last).c_str());
    return 0;
}
