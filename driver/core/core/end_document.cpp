// What every end of a document lets go of, however the document ends. Kept
// apart from the temporary files themselves: it reaches the back end.
#include "core/page_output.h"
#include "core/pdev.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"

void EndDocumentFiles(PDEV* pdev) {
    // Pages not written by now never will be (an abort, a failure).
    DropPageOutput(pdev);
    pdev->outputPageCount = 0;
    pdev->sentPageCount = 0;
    pdev->spool.pageCount = 0;
    CloseAndDeleteTempFile(pdev->hNupFile, pdev->nupFileName);
    CloseAndDeleteTempFile(pdev->spool.hSpFile, pdev->spool.spFileName);
    CloseAndDeleteTempFile(pdev->spool.hHeadFile, pdev->spool.headFileName);
    ReleaseDocBuffer(pdev);
}
