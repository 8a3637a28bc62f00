#include "core/temp_files.h"

#include <cstdlib>

#include "core/pdev.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace {

bool IsOpen(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }

void CloseAndDelete(HANDLE& handle, char (&path)[kTempPathSize]) {
    if (IsOpen(handle)) {
        CloseHandle(handle);
    }
    handle = nullptr;
    if (path[0] != '\0') {
        DeleteFileA(path);
        path[0] = '\0';
    }
}

} // namespace

void EndDocumentFiles(PDEV* pdev) {
    pdev->outputPageCount = 0;
    pdev->sentPageCount = 0;
    pdev->spool.pageCount = 0;
    CloseAndDelete(pdev->hNupFile, pdev->nupFileName);
    CloseAndDelete(pdev->spool.hSpFile, pdev->spool.spFileName);
    CloseAndDelete(pdev->spool.hHeadFile, pdev->spool.headFileName);
    std::free(pdev->pDocBuffer);
    pdev->pDocBuffer = nullptr;
}
