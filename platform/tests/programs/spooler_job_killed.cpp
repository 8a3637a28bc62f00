// Starts a document on the queue named by its first argument, writes its
// second argument into it and is killed before it ends the document, as a
// program interrupted while printing.
#include <csignal>
#include <string>

#include "platform/spooler.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    std::u16string queue = platform::ToUtf16(argv[1]), document = u"Interrupted";
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr))
        return 1;
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)))
        return 1;
    std::string bytes = argv[2];
    DWORD written = 0;
    if (!WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written))
        return 1;
    std::raise(SIGKILL);
    return 0;
}
