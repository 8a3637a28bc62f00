#include "queue_jobs.h"

#include <cstdint>
#include <vector>

namespace zeruv_run {

void ForEachQueuedJob(ACCESS_MASK access,
                      const std::function<void(const PRINTER_INFO_2W& queue, HANDLE handle, const JOB_INFO_2W& job)>& each) {
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<std::uint64_t> printers(needed / 8 + 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(printers.data()), needed, &needed,
                       &count))
        return;
    for (DWORD i = 0; i < count; ++i) {
        const PRINTER_INFO_2W& queue = reinterpret_cast<const PRINTER_INFO_2W*>(printers.data())[i];
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE handle = nullptr;
        if (!OpenPrinterW(queue.pPrinterName, &handle, &defaults))
            continue;
        DWORD jobsNeeded = 0, jobCount = 0;
        EnumJobsW(handle, 0, 0xFFFFFFFFu, 2, nullptr, 0, &jobsNeeded, &jobCount);
        std::vector<std::uint64_t> jobs(jobsNeeded / 8 + 1);
        if (EnumJobsW(handle, 0, 0xFFFFFFFFu, 2, reinterpret_cast<LPBYTE>(jobs.data()), jobsNeeded, &jobsNeeded,
                      &jobCount))
            for (DWORD j = 0; j < jobCount; ++j)
                each(queue, handle, reinterpret_cast<const JOB_INFO_2W*>(jobs.data())[j]);
        ClosePrinter(handle);
    }
}

} // namespace zeruv_run
