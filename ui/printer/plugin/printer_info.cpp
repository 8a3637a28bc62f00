#include "plugin/printer_info.h"

#include "platform/sized_record.h"
#include "platform/win_errors.h"

namespace {

// Records with texts behind them are far smaller than this; a larger
// answer is not something to allocate.
constexpr DWORD kMaxRecordBytes = 1u << 20;

} // namespace

RecordBlock GetPrinterDriverInfo(HANDLE printer, DWORD level) {
    RecordBlock block;
    auto read = [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterDriverW(printer, nullptr, level, buffer, size, needed);
    };
    if (ReadSizedRecord(read, block, kMaxRecordBytes) != SizedRead::Read) {
        return {};
    }
    return block;
}

std::vector<BYTE> GetJobInfo2(HANDLE printer, DWORD jobId) {
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    if (needed < sizeof(JOB_INFO_2W) || needed > kMaxRecordBytes) {
        return {};
    }
    std::vector<BYTE> block(needed, 0);
    if (!GetJobW(printer, jobId, 2, block.data(), needed, &needed)) {
        return {};
    }
    return block;
}
