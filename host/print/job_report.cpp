#include "job_report.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "error_words.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace zeruv_print {
namespace {

// Whether the queue still holds the job; true when the queue cannot be asked.
bool JobInQueue(HANDLE printer, DWORD jobId) {
    DWORD needed = 0;
    return GetJobW(printer, jobId, 2, nullptr, 0, &needed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// A fax queue's interface library, FaxProps, starts the address book for every job.
bool IsFaxQueue(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<std::uint64_t> block(needed / sizeof(std::uint64_t) + 1);
    if (!needed || !GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(block.data()), needed, &needed))
        return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(block.data());
    if (!info->pConfigFile) return false;
    const std::u16string config = info->pConfigFile;
    const std::size_t slash = config.find_last_of(u"\\/");
    return platform::EqualsNoCase(slash == std::u16string::npos ? config : config.substr(slash + 1), u"FaxProps.dll");
}

} // namespace

void ReportJob(std::ostream& out, DWORD jobId, DWORD pages) {
    const std::u16string spool = platform::SpoolFilePathOf(jobId);
    const std::filesystem::path host = platform::HostPath(spool);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(host, ec);
    out << "job " << jobId << ": " << pages << (pages == 1 ? " page" : " pages") << ", spool file "
        << platform::ToUtf8(spool) << " (" << (ec ? 0 : bytes) << " bytes)\n"
        << "  on this computer: " << host.string() << "\n";
}

std::string PrintFailure(DWORD error) {
    if (error == ERROR_PRINT_CANCELLED)
        return "the queue's driver could not print it (error " + std::to_string(error) + ")";
    return zeruv_host::ErrorWords(error);
}

std::string CancelledInQueue(const std::u16string& queue, DWORD jobId, DWORD error) {
    if (error != ERROR_PRINT_CANCELLED) return {};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(queue.c_str(), &printer, nullptr)) return {};
    std::string words;
    if (!JobInQueue(printer, jobId))
        words = IsFaxQueue(printer) ? "the fax was cancelled in the address book; nothing was sent"
                                    : "the job was cancelled in the queue before it was printed";
    ClosePrinter(printer);
    return words;
}

} // namespace zeruv_print
