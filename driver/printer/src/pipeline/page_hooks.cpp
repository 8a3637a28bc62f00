// PrintRender's document and page hooks: the job stream opened with the first
// page, each page watermarked and stored as a sub-page or turned upright,
// sheets compressed when ready, and the document finished with manual duplex
// padding, the replay and the end of the stream.
#include "printer/page_pipeline.h"
#include "printer/watermark.h"
#include "page_queue.h"
#include "spool_sink.h"

#include "core/page_buffers.h"
#include "core/page_output.h"
#include "core/temp_files.h"
#include "nup/nup.h"
#include "platform/win_errors.h"
#include "spool/spool.h"


namespace {

bool ManualDuplex(const PDEV* pdev) { return pdev->dd.manualDuplex == 1 || pdev->dd.manualDuplex == 2; }

} // namespace

BOOL QvStartDoc(PDEV* pdev)
{
    // Without the "pn" or replay files the pages themselves fail and say so.
    if (IsNupRecord(pdev)) Nup_Init(pdev);
    if (PipelineReplays(pdev)) SP_Init(pdev);
    return WriteStreamStart(SpoolSink(pdev));
}

BOOL QvSendPage(PDEV* pdev)
{
    DEVDATA& dd = pdev->dd;
    const DWORD n = pdev->sentPageCount++;
    const SHORT kind = dd.watermark.kind;
    if ((kind == 1 || kind == 2) && (!dd.watermark.firstPageOnly || n == 0)) {
        // A watermark that cannot be drawn leaves the page as it is.
        DrawWatermark(pdev);
    }
    if (IsNupRecord(pdev)) return StoreSubPage(pdev) || StopAfterSentPages(pdev);
    if (dd.orientation == DMORIENT_LANDSCAPE) {
        // The sheet format is only exchanged when the page really turned.
        if (!Rotate90_8BPP(pdev->pGDIImage, static_cast<LONG>(dd.OrgSizePix[0]), static_cast<LONG>(dd.OrgSizePix[1]),
                           FALSE))
            return StopAfterSentPages(pdev);
        dd.sendPageFormat[0] = dd.OrgSizePix[1];
        dd.sendPageFormat[1] = dd.OrgSizePix[0];
    }
    return TRUE;
}

BOOL SendEntiePage(PDEV* pdev, DWORD moment)
{
    BOOL composeFailed = FALSE;
    // The sheet before may still be halftoned from the sheet buffer: only
    // composing the next sheet waits for it.
    if (IsNupRecord(pdev) && pdev->pageOutput && Nup_SheetDue(pdev, moment))
        static_cast<PageQueue*>(pdev->pageOutput)->WaitForSheetBuffer();
    const bool ready = IsNupRecord(pdev) ? Nup_GetEntiePage(pdev, moment, &composeFailed) != FALSE
                                         : moment == AT_END_PAGE;
    // A sheet that could not be composed is lost: the page fails, not "not ready".
    if (composeFailed) return FALSE;
    if (!ready) return TRUE;
    // A sheet of its own starts the next sheet white, made so once its bits
    // are made (CompressAndSend); a sheet that is the page surface is
    // whitened with it at the end of the page.
    return CompressAndSend(pdev, FALSE);
}

BOOL QvEndDoc(PDEV* pdev)
{
    BOOL ok = SendEntiePage(pdev, AT_END_DOC);
    // The kept job of a manual duplex document has an even number of pages.
    if (ok && ManualDuplex(pdev) && pdev->spool.pageCount % 2 == 1) ok = CompressAndSend(pdev, TRUE);
    // Every page is in the job before the replay and the end of the stream.
    if (ok) ok = FinishPageOutput(pdev);
    if (ok) {
        if (PipelineReplays(pdev)) SP_Send(pdev);
        ok = WriteStreamEnd(SpoolSink(pdev));
    }
    EndDocumentFiles(pdev);
    return ok;
}

// The document buffer holds only the text watermark's canvas and font.
void ReleaseDocBuffer(PDEV* pdev) { ReleaseWatermarkCanvas(pdev); }
