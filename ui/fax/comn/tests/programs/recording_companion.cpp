// Stands in for the address book and the fax monitor: appends what it was
// started with to C:\companion.txt (command line, user, session, show value,
// one per line) and ends with the number in C:\companion_exit.txt (0 when
// that file is missing).
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/text.h"

int main() {
    using namespace platform;
    WCHAR user[64] = {};
    DWORD size = 64;
    GetUserNameW(user, &size);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    {
        std::ofstream out(HostPath(u"C:\\companion.txt"), std::ios::binary | std::ios::app);
        out << ToUtf8(GetCommandLineW()) << "\n"
            << ToUtf8(user) << "\n"
            << session << "\n"
            << ((startup.dwFlags & STARTF_USESHOWWINDOW) ? static_cast<int>(startup.wShowWindow) : -1) << "\n";
    }
    int code = 0;
    std::ifstream exit(HostPath(u"C:\\companion_exit.txt"));
    exit >> code;
    return code;
}
