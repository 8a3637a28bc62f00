#include "core/job_carry.h"

#include <cstring>

#include "core/pdev.h"

BOOL CarryRunningJob(PDEV* oldPdev, PDEV* newPdev) {
    newPdev->hNupFile = oldPdev->hNupFile;
    newPdev->nupWritePos = oldPdev->nupWritePos;
    newPdev->subPageIndex = oldPdev->subPageIndex;
    std::memcpy(newPdev->nupFileName, oldPdev->nupFileName, sizeof newPdev->nupFileName);
    std::memcpy(newPdev->subPages, oldPdev->subPages, sizeof newPdev->subPages);
    newPdev->spool = oldPdev->spool;
    return TRUE;
}
