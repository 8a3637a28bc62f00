// Stands in for the address book and the fax monitor: appends what it was
// started with to C:\companion.txt (command line, user, session, show value,
// one per line) and ends with the number in C:\companion_exit.txt (0 when
// that file is missing). Started as the address book (its command line ends
// "-<job id> -<address>"), it also leaves the job information file the fax
// driver reads: one recipient, "5551234", no cover page.
#include <cstdlib>
#include <fstream>
#include <string>

#include "fax_job_files.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

// The job id of an address book's command line; 0 for any other.
DWORD JobIdOf(const std::string& commandLine) {
    std::size_t address = commandLine.rfind(" -");
    if (address == std::string::npos || address == 0)
        return 0;
    std::size_t job = commandLine.rfind(" -", address - 1);
    if (job == std::string::npos)
        return 0;
    const std::string text = commandLine.substr(job + 2, address - job - 2);
    char* end = nullptr;
    unsigned long id = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 ? static_cast<DWORD>(id) : 0;
}

} // namespace

int main() {
    using namespace platform;
    WCHAR user[64] = {};
    DWORD size = 64;
    GetUserNameW(user, &size);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    const std::string commandLine = ToUtf8(GetCommandLineW());
    {
        std::ofstream out(HostPath(u"C:\\companion.txt"), std::ios::binary | std::ios::app);
        out << commandLine << "\n"
            << ToUtf8(user) << "\n"
            << session << "\n"
            << ((startup.dwFlags & STARTF_USESHOWWINDOW) ? static_cast<int>(startup.wShowWindow) : -1) << "\n";
    }
    if (DWORD jobId = JobIdOf(commandLine); jobId != 0 && commandLine.find("FaxContacts.exe") != std::string::npos)
        faxfixture::WriteFaxJobFiles(jobId,
                                     faxfixture::EncodeFaxJobInfo(faxfixture::JobInfo(jobId, {"5551234"}, false)));
    int code = 0;
    std::ifstream exit(HostPath(u"C:\\companion_exit.txt"));
    exit >> code;
    return code;
}
