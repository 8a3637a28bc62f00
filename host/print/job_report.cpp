#include "job_report.h"

#include <filesystem>

#include "error_words.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace zeruv_print {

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

} // namespace zeruv_print
