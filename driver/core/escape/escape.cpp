// DrvEscape: the standard escapes of both builds and the fax build's private
// ones, by which the fax plug-in talks to the driver during a job.
#include <algorithm>
#include <cstring>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "core/printer_write.h"
#include "platform/ddi_engine.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

constexpr ULONG QUERYESCSUPPORT = 8;
constexpr ULONG SETCOPYCOUNT = 17;
constexpr ULONG PASSTHROUGH = 19;
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
constexpr ULONG FAXESC_GETFILESIZEOUT = 101;
constexpr ULONG FAXESC_CANCELJOB = 102;
constexpr ULONG FAXESC_SETPREFIX = 103;
#endif

ULONG QueryEscSupport(ULONG cjIn, const void* pvIn) {
    if (cjIn != sizeof(DWORD) || !pvIn) {
        return 0;
    }
    DWORD code;
    std::memcpy(&code, pvIn, sizeof code);
    return code == QUERYESCSUPPORT || code == SETCOPYCOUNT || code == PASSTHROUGH ? 1 : 0;
}

ULONG PassThrough(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (EngCheckAbort(pdev->psoLast)) {
        QV_TRACE(0, "! DrvEscape(PASSTHROUGH): Job Canceled");
        return 0;
    }
    if (cjIn <= 2 || !pvIn) {
        QV_TRACE(0, "! DrvEscape(PASSTHROUGH): cjIn <= 2 or pvIn=NULL, nothing to output");
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto* in = static_cast<const BYTE*>(pvIn);
    const DWORD count = in[0] | (DWORD{in[1]} << 8);
    if (count == 0 || count > cjIn - 2) {
        QV_TRACE(0, "! DrvEscape(PASSTHROUGH): cjIn to small OR wCount is zero/too big");
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    DWORD written = 0;
    if (!WriteToPrinter(pdev->hPrinter, in + 2, count, &written) || written != count) {
        QV_TRACE(0, "DrvEscape(PASSTHROUGH): WritePrinter() FAILED, cbWritten=%ld bytes", static_cast<long>(written));
        return 0;
    }
    return count;
}

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
ULONG GetFileSizeOut(PDEV* pdev, ULONG cjOut, void* pvOut) {
    const DWORD sizeOut = FaxBlock(pdev)->job.FileSizeOut;
    // The answer is a 32-bit value: a smaller or missing buffer gets nothing.
    if (!pvOut || cjOut < sizeof sizeOut) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(pvOut, &sizeOut, sizeof sizeOut);
    QV_TRACE(0, "DrvEscape: return FileSizeOut=%d", static_cast<int>(sizeOut));
    return 1;
}

ULONG SetPrefix(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (cjIn == 0 || !pvIn) {
        return 1;
    }
    char* prefix = FaxBlock(pdev)->job.prefix;
    std::memset(prefix, 0, kFaxPrefixSize);
    // Only what the caller handed in is read, up to the first zero byte.
    const std::size_t take = std::min<std::size_t>(cjIn, kFaxPrefixSize);
    const auto* in = static_cast<const char*>(pvIn);
    for (std::size_t i = 0; i < take; ++i) {
        prefix[i] = in[i];
        if (in[i] == '\0') {
            break;
        }
    }
    QV_TRACE(0, "DrvEscape: Set prefix=%.32s", prefix);
    return 1;
}
#endif

} // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! DrvEscape: Invalid pPDev");
        return 0;
    }
    switch (iEsc) {
    case QUERYESCSUPPORT: return QueryEscSupport(cjIn, pvIn);
    case SETCOPYCOUNT: return 0;
    case PASSTHROUGH: return PassThrough(pdev, cjIn, pvIn);
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    case FAXESC_GETFILESIZEOUT: return GetFileSizeOut(pdev, cjOut, pvOut);
    case FAXESC_CANCELJOB: return 1;
    case FAXESC_SETPREFIX: return SetPrefix(pdev, cjIn, pvIn);
#endif
    default:
        (void)cjOut;
        (void)pvOut;
        QV_TRACE(0, "DrvEscape: Unsupported Escape Code : %d\n", static_cast<int>(iEsc));
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
}
