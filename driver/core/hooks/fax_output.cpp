// The fax build's hooks into the fax back end: a view of the device record
// for its page conversion and job stream, and the spooler calls it makes.
#include "core/pdev.h"
#include "devdata/backend_hooks.h"
#include "fax_job_control.h"
#include "page_output.h"
#include "platform/spooler.h"
#include "spool/spool.h"
#include "stream/fax_stream.h"
#include "tiff/fax_frame_queue.h"
#include "trace/driver_trace.h"
#include "core/page_output.h"

#include <new>

namespace {

// The image blocks of the document's page conversions, kept in the record's
// document buffer from page to page: fresh page-sized blocks for every page
// cost more in page faults than the conversion. Null (each page then
// converts in blocks of its own) when memory runs out.
FaxScratch* DocumentScratch(PDEV* pdev) {
    if (!pdev->pDocBuffer) pdev->pDocBuffer = new (std::nothrow) FaxScratch;
    return static_cast<FaxScratch*>(pdev->pDocBuffer);
}

// The record's frame queue, made with its first frame; a frame the library
// refuses cancels the job, as a page whose conversion failed does. Null
// (frames then go in as they are made) when memory runs out.
FaxFrameQueue* RecordFrames(PDEV* pdev) {
    if (!pdev->pageOutput) {
        pdev->pageOutput = new (std::nothrow) FaxFrameQueue([pdev] {
            QV_TRACE(0, "! QvEndPage() : CompressAndSend return false.");
            CancelFaxJob(pdev);
        });
    }
    return static_cast<FaxFrameQueue*>(pdev->pageOutput);
}

FaxPdev ViewOf(PDEV* pdev, FaxFrameQueue* frames = nullptr) {
    FAXBLOCK* fax = FaxBlock(pdev);
    return FaxPdev{pdev->jobId,
                   pdev->outputPageCount,
                   fax->dev,
                   fax->job,
                   pdev->pSheet,
                   {pdev->dd.sendPageFormat[0], pdev->dd.sendPageFormat[1]},
                   DocumentScratch(pdev),
                   frames};
}

class SpoolerJobControl final : public FaxJobControl {
public:
    explicit SpoolerJobControl(HANDLE printer) : printer_(printer) {}
    BOOL SetJob(DWORD jobId, DWORD command) override { return SetJobW(printer_, jobId, 0, nullptr, command); }

private:
    HANDLE printer_;
};

} // namespace

// The document buffer holds the page conversions' image blocks.
void ReleaseDocBuffer(PDEV* pdev) {
    delete static_cast<FaxScratch*>(pdev->pDocBuffer);
    pdev->pDocBuffer = nullptr;
}

BOOL CompressPage(PDEV* pdev) {
    FaxPdev view = ViewOf(pdev, RecordFrames(pdev));
    const DWORD before = pdev->outputPageCount;
    const BOOL ok = CompressPage(view);
    // The cover page goes out in front of the first page, a page of the job
    // that GDI never started: the spooler is told of it, so the job's page
    // count is what the fax sends.
    const DWORD after = pdev->outputPageCount;
    for (DWORD extra = after > before ? after - before - 1 : 0; extra > 0; --extra) {
        StartPagePrinter(pdev->hPrinter);
        EndPagePrinter(pdev->hPrinter);
    }
    return ok;
}

BOOL StartFaxJob(PDEV* pdev) {
    // Every frame is in the file before it is closed and sent.
    FinishPageOutput(pdev);
    FaxPdev view = ViewOf(pdev);
    HANDLE printer = pdev->hPrinter;
    FaxByteSink sink = [printer](std::span<const std::uint8_t> bytes) {
        DWORD written = 0;
        // The printer road's retrying write: a refused write that took nothing is tried again.
        return WritePrinterWithRetry(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
               written == bytes.size();
    };
    return StartFaxJob(view, sink);
}

void CancelFaxJob(PDEV* pdev) {
    SpoolerJobControl control(pdev->hPrinter);
    CancelAndDeleteFaxJob(control, pdev->jobId);
}

void DiscardFaxJob(PDEV* pdev) {
    // No frame is added once the file is closed.
    DropPageOutput(pdev);
    FaxPdev view = ViewOf(pdev);
    DiscardFaxJob(view);
}
