// Prints one document on the queue named by its first argument, one
// WritePrinter call per further argument, and writes each call's result
// ("<ok> <written> <last error>") a line into the file named by the second.
// Exit code 0 when the document could be started and ended. With
// SPOOLER_JOB_WRITER_DIES set it is killed before it ends the document.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/spooler.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    std::u16string queue = platform::ToUtf16(argv[1]), document = u"Child";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr))
        return 1;
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)))
        return 1;
    std::ofstream out(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::string bytes = argv[i];
        DWORD written = 0xFFFF;
        SetLastError(0);
        BOOL ok = WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
        out << (ok ? 1 : 0) << ' ' << written << ' ' << GetLastError() << '\n';
    }
    // Killed before the document ends, as a program interrupted while printing.
    if (std::getenv("SPOOLER_JOB_WRITER_DIES"))
        std::raise(SIGKILL);
    BOOL ended = EndDocPrinter(printer);
    ClosePrinter(printer);
    return ended && out ? 0 : 1;
}
