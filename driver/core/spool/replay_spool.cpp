#include <cstdlib>
#include <cstring>

#include "core/pdev.h"
#include "core/temp_files.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/win_errors.h"
#include "spool/spool.h"
#include "trace/driver_trace.h"

namespace {

// The printer job stream's DUPLEX_PAUSE chunk: size 16, type 11, "ZZ".
const BYTE kPauseChunk[16] = {0, 0, 0, 0x10, 0, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0x5A, 0x5A};

[[maybe_unused]] int LastError() { return static_cast<int>(GetLastError()); }

bool ManualDuplex(const PDEV* pdev) { return pdev->dd.manualDuplex == 1 || pdev->dd.manualDuplex == 2; }
bool CollatedCopies(const PDEV* pdev) { return pdev->dd.collate && pdev->dd.copies > 1; }

// Reads `size` bytes at `offset` of a file into a fresh block and writes them
// to the printer, all or nothing.
BOOL ReplayBlock(PDEV* pdev, HANDLE file, DWORD offset, DWORD size, [[maybe_unused]] int copy,
                 [[maybe_unused]] int page, [[maybe_unused]] int index) {
    auto* block = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (!block) {
        QV_TRACE(0, "! SP_SendToSpooler : MEMALLOC fail. cp=%d, pg=%d, i=%d, memSize=%d", copy, page, index,
                 static_cast<int>(size));
        return FALSE;
    }
    BOOL ok = FALSE;
    DWORD read = 0;
    DWORD sent = 0;
    if (SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        QV_TRACE(0, "! SP_SendToSpooler : SetFilePointer fail. cp=%d, pg=%d, i=%d, LastError=%d", copy, page, index,
                 LastError());
    } else if (!ReadFile(file, block, size, &read, nullptr)) {
        QV_TRACE(0, "! SP_SendToSpooler : ReadFile return false. cp=%d, pg=%d, i=%d, LastError=%d", copy, page, index,
                 LastError());
    } else if (read != size) {
        QV_TRACE(0, "! SP_SendToSpooler : ReadFile numberOfBytesRead != realReadSize. cp=%d, pg=%d, i=%d, LastError=%d",
                 copy, page, index, LastError());
    } else if (!WritePrinterWithRetry(pdev->hPrinter, block, size, &sent)) {
        QV_TRACE(0, "! SP_SendToSpooler : EngWritePrinter return false. cp=%d, pg=%d, i=%d, LastError=%d", copy, page,
                 index, LastError());
    } else if (sent != size) {
        QV_TRACE(0,
                 "! SP_SendToSpooler : EngWritePrinter numberOfBytesSend != realSendSize. cp=%d, pg=%d, i=%d, "
                 "LastError=%d",
                 copy, page, index, LastError());
    } else {
        ok = TRUE;
    }
    std::free(block);
    return ok;
}

BOOL SendHead(PDEV* pdev) {
    SPOOLBLOCK& sp = pdev->spool;
    const DWORD size = GetFileSize(sp.hHeadFile, nullptr);
    if (size == INVALID_FILE_SIZE) {
        return FALSE;
    }
    // A replay in the middle of the document already sent the start of the
    // head file: each of its bytes reaches the device once.
    if (size < sp.headBytesSent) {
        return FALSE;
    }
    const DWORD fresh = size - sp.headBytesSent;
    if (fresh > 0 && !ReplayBlock(pdev, sp.hHeadFile, sp.headBytesSent, fresh, 0, 0, 0)) {
        return FALSE;
    }
    SetFilePointer(sp.hHeadFile, 0, nullptr, FILE_END);
    sp.headBytesSent = size;
    return TRUE;
}

} // namespace

bool RecordReplays(const PDEV* pdev) { return CollatedCopies(pdev) || pdev->dd.reverse || ManualDuplex(pdev); }

BOOL SP_Init(PDEV* pdev) {
    SPOOLBLOCK& sp = pdev->spool;
    std::memset(&sp, 0, sizeof sp);
    TempFileStep step{};
    sp.hSpFile = CreateDriverTempFile("ps", sp.spFileName, &step);
    if (sp.hSpFile) {
        sp.hHeadFile = CreateDriverTempFile("head", sp.headFileName, &step);
    }
    if (sp.hSpFile && sp.hHeadFile) {
        return TRUE;
    }
    switch (step) {
    case TempFileStep::Folder: QV_TRACE(0, "! SP_Init: SHGetFolderPath return E_FAIL. LastError=%d", LastError()); break;
    case TempFileStep::Name: QV_TRACE(0, "! SP_Init: GetTempFileName return 0. LastError=%d", LastError()); break;
    case TempFileStep::Create: QV_TRACE(0, "! SP_Init: CreateFileA return NULL. LastError=%d", LastError()); break;
    }
    // Nothing half-made is kept.
    CloseAndDeleteTempFile(sp.hSpFile, sp.spFileName);
    std::memset(&sp, 0, sizeof sp);
    return FALSE;
}

BOOL SP_SendToSpooler(PDEV* pdev, int pass) {
    SPOOLBLOCK& sp = pdev->spool;
    if (!sp.hSpFile || !sp.hHeadFile) {
        QV_TRACE(0, "! SP_SendToSpooler : File handle is NULL.");
        return FALSE;
    }
    const DEVDATA& dd = pdev->dd;
    int copies = 1;
    if (dd.collate && dd.copies > 1) {
        copies = !dd.reverse && !ManualDuplex(pdev) ? dd.copies - 1 : dd.copies;
    }
    if (pass != SP_EVEN_PAGES && (!CollatedCopies(pdev) || dd.reverse || ManualDuplex(pdev))) {
        if (!SendHead(pdev)) {
            return FALSE;
        }
    }
    int count = 0;
    while (count < kMaxSpoolPages && sp.sizeArray[count] != 0) {
        ++count;
    }
    if (count == 0) {
        QV_TRACE(0, "! SP_SendToSpooler : cachePageIndex==0.");
        return FALSE;
    }
    const int step = pass == SP_ALL_PAGES ? 1 : 2;
    for (int copy = 0; copy < copies; ++copy) {
        for (int k = 0; k < count; k += step) {
            int index = k;
            if (pass == SP_EVEN_PAGES) {
                index = count - k - 1;
            } else if (dd.reverse) {
                // Odd pages in reverse start from the last odd page: counted
                // from the last page they would be the even ones, and the odd
                // pages would never print.
                index = pass == SP_ODD_PAGES ? ((count - 1) & ~1) - k : count - k - 1;
            }
            DWORD offset = 0;
            for (int i = 0; i < index; ++i) {
                offset += sp.sizeArray[i];
            }
            if (!ReplayBlock(pdev, sp.hSpFile, offset, sp.sizeArray[index], copy, k, index)) {
                return FALSE;
            }
        }
    }
    if (pass != SP_ODD_PAGES) {
        sp.pageCount = 0;
        std::memset(sp.sizeArray, 0, sizeof sp.sizeArray);
        RewindFile(sp.hSpFile);
    }
    return TRUE;
}

BOOL SP_Send(PDEV* pdev) {
    if (!ManualDuplex(pdev)) {
        if (!SP_SendToSpooler(pdev, SP_ALL_PAGES)) {
            QV_TRACE(0, "! SP_Send SP_SendToSpooler return false. (Not Manual_duplex, All_Page.)");
            return FALSE;
        }
        return TRUE;
    }
    if (!SP_SendToSpooler(pdev, SP_ODD_PAGES)) {
        QV_TRACE(0, "! SP_Send SP_SendToSpooler return false. (Manual_duplex, Odd_Page.)");
        return FALSE;
    }
    SP_PARAM pause{};
    pause.hPrinter = pdev->hPrinter;
    pause.data = kPauseChunk;
    pause.dataSize = sizeof kPauseChunk;
    if (!SendToSpooler(&pause)) {
        return FALSE;
    }
    if (!SP_SendToSpooler(pdev, SP_EVEN_PAGES)) {
        QV_TRACE(0, "! SP_Send SP_SendToSpooler return false. (Manual_duplex, Even_Page.)");
        return FALSE;
    }
    return TRUE;
}
