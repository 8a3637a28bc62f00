#include "page_output.h"

#include "convert/fax_convert.h"
#include "convert/fax_image_ops.h"
#include "fax_files.h"
#include "intake/fax_intake.h"
#include "tiff/fax_frame_queue.h"
#include "tiff/tiff_library.h"

#include <utility>
#include "trace/driver_trace.h"

void CancelAndDeleteFaxJob(FaxJobControl& control, DWORD jobId) {
    control.SetJob(jobId, kJobControlCancel);
    control.SetJob(jobId, kJobControlDelete);
}

bool GenerateDestGrayImg(const FaxPdev& pdev, FaxBuffer& page, DWORD size[2]) {
    DWORD W = pdev.dev.faxWidth;
    DWORD H = GrayPageHeight(pdev.dev.faxHeight, pdev.dev.faxResolutionIndex);
    if (!MEMALLOC(page, std::size_t{W} * H)) {
        QV_TRACE(0, "! GenerateDestGrayImg() : MEMALLOC pDestGray image memory %d fail.", static_cast<int>(W * H));
        return false;
    }
    const DWORD w = pdev.pSheet != nullptr ? pdev.sendPageFormat[0] : 0;
    const DWORD h = pdev.pSheet != nullptr ? pdev.sendPageFormat[1] : 0;
    GenerateDestGrayImg(pdev.pSheet, w, h, page.data(), W, H);
    size[0] = W;
    size[1] = H;
    return true;
}

namespace {

// The fax image in the scratch as the job's next frame.
BOOL AddFaxFrame(FaxPdev& pdev, const FaxScratch& scratch) {
    if (!Compress2Tiff(pdev, scratch.fax.data())) {
        return FALSE;
    }
    ++pdev.outputPageCount;
    return TRUE;
}

// Fine and photo take the plain halftone of the gray page: without a trace
// to show that page it is never made, its rows halftoned as they are laid.
bool HalftonedWithoutGrayPage(const FaxPdev& pdev) {
    const int res = pdev.dev.faxResolutionIndex;
    return (res == 1 || res == 3) && !DrvTraceEnabled();
}

BOOL SheetToTiff(FaxPdev& pdev, FaxScratch& scratch) {
    const DWORD W = pdev.dev.faxWidth, H = pdev.dev.faxHeight;
    if (W % 8 != 0 || GrayPageHeight(H, pdev.dev.faxResolutionIndex) != H) {
        return FALSE;
    }
    // With a queue the frame is added while the next page is drawn.
    FaxBuffer& image = scratch.fax;
    const bool queued = pdev.frames != nullptr && CanAddFrames(pdev.job);
    if (!(queued ? pdev.frames->TakeImage(image, std::size_t{W} / 8 * H) : MEMALLOC(image, std::size_t{W} / 8 * H))) {
        QV_TRACE(0, "! CompressPage() : MEMALLOC monochrome image memory fail.");
        return FALSE;
    }
    const DWORD w = pdev.pSheet != nullptr ? pdev.sendPageFormat[0] : 0;
    const DWORD h = pdev.pSheet != nullptr ? pdev.sendPageFormat[1] : 0;
    FaxHalftonePlaced(GrayPlacement(pdev.pSheet, w, h, W, H), H, image.data());
    if (!queued) {
        return AddFaxFrame(pdev, scratch);
    }
    const AddFrameParam param = FrameParam(pdev, nullptr);
    pdev.frames->Add(std::move(image), param, pdev.job.fnAddFrame, pdev.job.hTiff);
    ++pdev.outputPageCount;
    return TRUE;
}

} // namespace

BOOL GrayImg2Tiff(FaxPdev& pdev, const BYTE* image, DWORD width, DWORD height) {
    // Frames still on their way go in first.
    if (pdev.frames != nullptr) {
        pdev.frames->Finish();
    }
    FaxScratch local;
    FaxScratch& scratch = pdev.scratch != nullptr ? *pdev.scratch : local;
    if (!ConvertGrayPage(image, width, height, pdev.dev.faxResolutionIndex, pdev.dev.faxWidth, pdev.dev.faxHeight,
                         scratch)) {
        return FALSE;
    }
    return AddFaxFrame(pdev, scratch);
}

BOOL DrawFaxCover(FaxPdev& pdev) {
    std::string folder = FaxWorkFolder();
    std::string path = folder + pdev.job.coverName;
    DWORD W = pdev.dev.faxWidth;
    DWORD H = GrayPageHeight(pdev.dev.faxHeight, pdev.dev.faxResolutionIndex);
    std::uint64_t expected = std::uint64_t{W} * H;
    std::uint64_t size = 0;
    if (folder.empty() || !FaxFileSize(path, size)) {
        QV_TRACE(0, "CreateFileA %s failed!", path.c_str());
        return FALSE;
    }
    BOOL ok = FALSE;
    std::vector<std::uint8_t> cover;
    if (size != expected) {
        QV_TRACE(0, "Cover file size not match! %d == %d", static_cast<int>(size), static_cast<int>(expected));
    } else if (ReadFaxFile(path, expected, cover) != FaxFileRead::Ok || cover.size() != expected) {
        QV_TRACE(0, "error: Read cover file size %d == %d", static_cast<int>(cover.size()),
                 static_cast<int>(expected));
    } else {
        ok = GrayImg2Tiff(pdev, cover.data(), W, H);
    }
    if (!DrvTraceEnabled()) {
        DeleteFaxFile(path);
    }
    return ok;
}

BOOL CompressPage(FaxPdev& pdev) {
    QV_TRACE(0, "-> %s", "CompressPage");
    if (pdev.outputPageCount == 0) {
        if (!InitFaxJob(pdev)) {
            QV_TRACE(0, "InitFaxJob failed!");
            return FALSE;
        }
        if (pdev.job.coverFlag != 0 && !DrawFaxCover(pdev)) {
            QV_TRACE(0, "DrawFaxCover failed");
        }
    }
    QV_TRACE(0, "output original 8bit raw GDI rendered: %dx%d", static_cast<int>(pdev.sendPageFormat[0]),
             static_cast<int>(pdev.sendPageFormat[1]));
    DrvTraceDumpPage(pdev.pSheet, std::size_t{pdev.sendPageFormat[0]} * pdev.sendPageFormat[1]);
    FaxScratch local;
    FaxScratch& scratch = pdev.scratch != nullptr ? *pdev.scratch : local;
    if (HalftonedWithoutGrayPage(pdev)) {
        const BOOL sent = SheetToTiff(pdev, scratch);
        if (sent) {
            QV_TRACE(0, "! CompressPage() page %d OK!", static_cast<int>(pdev.outputPageCount));
        }
        return sent;
    }
    FaxBuffer& page = scratch.gray;
    DWORD size[2] = {};
    if (!GenerateDestGrayImg(pdev, page, size)) {
        QV_TRACE(0, "! CompressPage() : GenerateDestGrayImg failed");
        return FALSE;
    }
    QV_TRACE(0, "output 8bit raw GDI rendered: %dx%d", static_cast<int>(size[0]), static_cast<int>(size[1]));
    DrvTraceDumpPage(page.data(), page.size);
    BOOL ok = GrayImg2Tiff(pdev, page.data(), size[0], size[1]);
    if (ok) {
        QV_TRACE(0, "! CompressPage() page %d OK!", static_cast<int>(pdev.outputPageCount));
    }
    return ok;
}

BOOL FaxOutputSheet(FaxPdev& pdev, FaxJobControl& control) {
    if (!CompressPage(pdev)) {
        QV_TRACE(0, "! QvEndPage() : CompressAndSend return false.");
        CancelAndDeleteFaxJob(control, pdev.jobId);
    }
    return TRUE;
}
