// Plays the outside Wi-Fi configuration tool in installer tests. It notes
// its command line in C:\WifiStub\command_line.txt, then follows what the
// test laid out in C:\WifiStub:
//   result.bin  written as it stands to the standard output (absent: nothing);
//   hold        a child is left holding the standard output (its host id in
//               holder.txt) while the tool ends;
//   hang        the tool never ends by itself.
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace {

bool exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

[[noreturn]] void sleepUntilKilled() {
    ::alarm(60); // never outlives a failed test for long
    for (;;)
        ::pause();
}

} // namespace

int main() {
    using namespace platform;
    {
        std::ofstream line(HostPath(u"C:\\WifiStub\\command_line.txt"), std::ios::binary);
        line << ToUtf8(GetCommandLineW());
    }
    std::ifstream in(HostPath(u"C:\\WifiStub\\result.bin"), std::ios::binary);
    std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!result.empty()) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), result.data(), static_cast<DWORD>(result.size()), &written,
                  nullptr);
    }
    if (exists(u"C:\\WifiStub\\hold")) {
        pid_t child = ::fork();
        if (child == 0)
            sleepUntilKilled();
        std::ofstream(HostPath(u"C:\\WifiStub\\holder.txt")) << child;
    }
    if (exists(u"C:\\WifiStub\\hang"))
        sleepUntilKilled();
    return 0;
}
