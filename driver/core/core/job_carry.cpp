#include "core/job_carry.h"

#include <cstring>

#include "core/page_buffers.h"
#include "core/page_output.h"
#include "core/pdev.h"
#include "devdata/backend_hooks.h"
#include "nup/nup.h"
#include "spool/spool.h"
#include "trace/driver_trace.h"

namespace {

// The N-up store and the spool files belong to one record at a time: the old
// record forgets them, so its teardown cannot remove the new record's files.
void MoveNupStore(PDEV* from, PDEV* to) {
    to->hNupFile = from->hNupFile;
    to->nupWritePos = from->nupWritePos;
    to->subPageIndex = from->subPageIndex;
    std::memcpy(to->nupFileName, from->nupFileName, sizeof to->nupFileName);
    std::memcpy(to->subPages, from->subPages, sizeof to->subPages);
    from->hNupFile = nullptr;
    from->nupFileName[0] = '\0';
    from->subPageIndex = 0;
    from->nupWritePos = 0;
}

void MoveSpool(PDEV* from, PDEV* to) {
    to->spool = from->spool;
    from->spool.hSpFile = nullptr;
    from->spool.hHeadFile = nullptr;
    from->spool.spFileName[0] = '\0';
    from->spool.headFileName[0] = '\0';
}

} // namespace

BOOL CarryRunningJob(PDEV* oldPdev, PDEV* newPdev) {
    // The old record's pages reach the job before anything of the new one.
    if (!FinishPageOutput(oldPdev)) {
        QV_TRACE(0, "! DrvResetPDEV() : a page could not be written.");
        return FALSE;
    }
    const DEVDATA& o = oldPdev->dd;
    const DEVDATA& n = newPdev->dd;
    const bool replayChange = (o.collate != n.collate || o.reverse != n.reverse) && RecordReplays(oldPdev);
    if (IsNupRecord(oldPdev) &&
        (o.paperId != n.paperId || o.pagesPerSheet != n.pagesPerSheet || o.nupLayout != n.nupLayout || replayChange)) {
        if (!SendEntiePage(oldPdev, AT_END_PAGE | AT_END_DOC)) {
            QV_TRACE(0, "! DrvResetPDEV() : SendEntiePage return false.");
            return FALSE;
        }
    }
    const bool hadNupFile = oldPdev->hNupFile != nullptr;
    MoveNupStore(oldPdev, newPdev);
    if (replayChange && !SP_Send(oldPdev)) {
        QV_TRACE(0, "! DrvResetPDEV() : SP_Send return false.");
        return FALSE;
    }
    const bool hadSpool = oldPdev->spool.hSpFile != nullptr;
    MoveSpool(oldPdev, newPdev);
    if (!hadSpool && RecordReplays(newPdev)) {
        SP_Init(newPdev);
    }
    if (!hadNupFile && IsNupRecord(newPdev)) {
        Nup_Init(newPdev);
    }
    return TRUE;
}
