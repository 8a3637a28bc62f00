#include "core/pdev.h"
#include "core/printer_write.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/win_errors.h"
#include "spool/spool.h"
#include "trace/driver_trace.h"

namespace {

constexpr int kWriteRetries = 3;
constexpr DWORD kWriteRetryMs = 150;

// Appends the whole chunk to a replay file.
BOOL KeepChunk(HANDLE file, const SP_PARAM& p) {
    DWORD written = 0;
    if (!WriteFile(file, p.data, p.dataSize, &written, nullptr)) {
        QV_TRACE(0, "! SendToSpooler(SP): WriteFile return FALSE. Last error = %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    if (written != p.dataSize) {
        QV_TRACE(0, "! SendToSpooler(SP): dataSize!=cWritten. Last error = %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL WritePrinterWithRetry(HANDLE hPrinter, const BYTE* data, DWORD size, DWORD* written) {
    DWORD done = 0;
    for (int waits = 0;; ++waits) {
        done = 0;
        if (WriteToPrinter(hPrinter, data, size, &done)) {
            break;
        }
        // A write that took part of the chunk is not repeated: the device
        // would see those bytes twice.
        if (done != 0 || waits == kWriteRetries) {
            if (written) {
                *written = done;
            }
            return FALSE;
        }
        Sleep(kWriteRetryMs);
    }
    if (written) {
        *written = done;
    }
    return TRUE;
}

BOOL SendToSpooler(SP_PARAM* p) {
    if (!p) {
        return FALSE;
    }
    if (p->spooling) {
        if (p->isPageData) {
            if (p->page >= static_cast<DWORD>(kMaxSpoolPages) || !p->hSpFile || !p->sizeArray) {
                QV_TRACE(0, "! SendToSpooler(SP): page number too large OR hSpFile is NULL.");
                return FALSE;
            }
            if (!KeepChunk(p->hSpFile, *p)) {
                return FALSE;
            }
            p->sizeArray[p->page] += p->dataSize;
            QV_TRACE(0, "       SP psParam->sizeArray[%d]=%d", static_cast<int>(p->page),
                     static_cast<int>(p->sizeArray[p->page]));
        } else {
            if (!p->hHeadFile) {
                QV_TRACE(0, "! SendToSpooler(SP): page number too large OR hSpFile is NULL.");
                return FALSE;
            }
            if (!KeepChunk(p->hHeadFile, *p)) {
                return FALSE;
            }
        }
        if (!p->alsoSend) {
            return TRUE;
        }
    }
    DWORD written = 0;
    if (!WritePrinterWithRetry(p->hPrinter, p->data, p->dataSize, &written)) {
        QV_TRACE(0, "! SendToSpooler: EngWritePrinter return FALSE. Last error = %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    if (written != p->dataSize) {
        QV_TRACE(0, "! SendToSpooler: dataSize!=cWritten. Last error = %d", static_cast<int>(GetLastError()));
        return FALSE;
    }
    return TRUE;
}
