// The fax build's page hooks: each finished page goes to the fax conversion;
// the end of the document starts the fax job.
#include <cstring>

#include "core/page_buffers.h"
#include "core/pdev.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"
#include "nup/nup.h"
#include "trace/driver_trace.h"

BOOL QvStartDoc(PDEV*) {
    // The fax job starts with the first finished page.
    return TRUE;
}

BOOL QvSendPage(PDEV* pdev) {
    ++pdev->sentPageCount;
    DEVDATA& dd = pdev->dd;
    if (dd.orientation == DMORIENT_LANDSCAPE) {
        // Faxes leave in portrait.
        if (!Rotate90_8BPP(pdev->pGDIImage, static_cast<LONG>(dd.OrgSizePix[0]), static_cast<LONG>(dd.OrgSizePix[1]),
                           FALSE)) {
            return FALSE;
        }
        dd.sendPageFormat[0] = dd.OrgSizePix[1];
        dd.sendPageFormat[1] = dd.OrgSizePix[0];
    }
    return TRUE;
}

BOOL SendEntiePage(PDEV* pdev, DWORD moment) {
    // The fax back end has no sub-page writer, so an N-up sheet is never
    // complete; the fax validation keeps one page per sheet anyway.
    const BOOL ready = IsNupRecord(pdev) ? Nup_GetEntiePage(pdev, moment) : (moment & AT_END_PAGE) != 0;
    if (!ready) {
        return TRUE;
    }
    if (CompressPage(pdev)) {
        // A sheet that is the page surface is whitened with it at the end of the page.
        if (pdev->pSheet != pdev->pGDIImage)
            std::memset(pdev->pSheet, 255, SheetBytes(pdev));
    } else {
        QV_TRACE(0, "! QvEndPage() : CompressAndSend return false.");
        // The job cannot be faxed any more: deleted, which the spooler tells
        // GDI at the end of this page; the page itself did not fail.
        CancelFaxJob(pdev);
    }
    return TRUE;
}

BOOL QvEndDoc(PDEV* pdev) {
    BOOL result = FALSE;
    if (SendEntiePage(pdev, AT_END_DOC)) {
        result = StartFaxJob(pdev);
        if (!result) {
            QV_TRACE(0, "! QvEndDoc() : StartFaxJob return false.");
        }
    } else {
        QV_TRACE(0, "! QvEndDoc() : SendEntiePage return false.");
    }
    EndDocumentFiles(pdev);
    return result;
}
