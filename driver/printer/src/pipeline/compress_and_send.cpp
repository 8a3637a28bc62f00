// A finished sheet as one page of the job stream: image effects, the turns of
// A5 fed sideways and of manual duplex back pages, placement of a reduced
// page on the raster, halftoning and JBIG.
#include "printer/halftone.h"
#include "printer/image_ops.h"
#include "printer/page_pipeline.h"
#include "page_queue.h"
#include "spool_sink.h"

#include "core/page_buffers.h"
#include "core/page_output.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr SHORT kDeviceCodeA5Turned = 18;
constexpr DWORD kPaperCodeA5Turned = 61;
constexpr LONG kRasterMargin = 236;

LONG RoundUp32(LONG v) { return (v + 31) / 32 * 32; }

bool BackPage(const PDEV* pdev)
{
    const BYTE md = pdev->dd.manualDuplex;
    return (md == 1 || md == 2) && pdev->outputPageCount % 2 == 1;
}

void ApplyEffects(const DEVDATA& dd, BYTE* sheet, LONG w, LONG h)
{
    if (dd.effects & kEffectNegative) InvertImage(sheet, static_cast<DWORD>(static_cast<size_t>(w) * h));
    if (dd.effects & kEffectRotate180) ReverseImage(sheet, w, h);
    if (dd.effects & kEffectMirror) {
        MirrorImage(sheet, w, h);
        if ((dd.orientation == DMORIENT_LANDSCAPE && dd.pagesPerSheet != 2) ||
            (dd.orientation == DMORIENT_PORTRAIT && dd.pagesPerSheet == 2))
            ReverseImage(sheet, w, h);
    }
}

bool TurnClockwise(const PDEV* pdev)
{
    const DEVDATA& dd = pdev->dd;
    if (BackPage(pdev))
        return (dd.manualDuplex == 1 && dd.orientation == DMORIENT_PORTRAIT) ||
               (dd.manualDuplex == 2 && dd.orientation == DMORIENT_LANDSCAPE);
    return (dd.pagesPerSheet == 2 && dd.orientation == DMORIENT_PORTRAIT) ||
           (dd.pagesPerSheet != 2 && dd.orientation == DMORIENT_LANDSCAPE);
}

DWORD PaperCode(const DEVDATA& dd)
{
    if (dd.devicePaperCode == kDeviceCodeA5Turned) return kPaperCodeA5Turned;
    if (dd.devicePaperCode == 0) return 0;
    // Without a kept device mode the record's paper id is the same table id.
    const SHORT id = dd.devmodeKept ? devmode::Get(dd.devmode.bytes(), devmode::pub::dmPaperSize) : dd.paperId;
    return static_cast<DWORD>(static_cast<WORD>(id));
}

// The w x h sheet on a white rw x rh canvas. A sheet larger than the raster
// is clipped: nothing is written outside the canvas.
void PlaceOnCanvas(const PDEV* pdev, const BYTE* sheet, LONG w, LONG h, BYTE* canvas, LONG rw, LONG rh)
{
    const DEVDATA& dd = pdev->dd;
    const bool turned = dd.devicePaperCode == kDeviceCodeA5Turned;
    LONG x0 = 0, y0 = 0;
    if (turned && dd.orientation == DMORIENT_PORTRAIT) x0 = rw - w;
    else if (!turned && dd.orientation != DMORIENT_PORTRAIT) y0 = rh - h;
    const LONG from = std::max<LONG>(0, -x0);
    const LONG to = std::min<LONG>(w, rw - x0);
    if (from >= to) return;
    for (LONG i = 0; i < h; ++i) {
        const LONG y = y0 + i;
        if (y < 0 || y >= rh) continue;
        std::memcpy(canvas + static_cast<size_t>(y) * rw + x0 + from, sheet + static_cast<size_t>(i) * w + from,
                    static_cast<size_t>(to - from));
    }
}

} // namespace

BOOL StopAfterSentPages(PDEV* pdev)
{
    FinishPageOutput(pdev);
    return FALSE;
}

BOOL CompressAndSend(PDEV* pdev, BOOL blank)
{
    const DEVDATA& dd = pdev->dd;
    LONG w = static_cast<LONG>(dd.sendPageFormat[0]);
    LONG h = static_cast<LONG>(dd.sendPageFormat[1]);
    LONG pw = dd.EntireSurfacePixel[0];
    LONG ph = dd.EntireSurfacePixel[1];
    BYTE* sheet = pdev->pSheet;
    if (w <= 0 || h <= 0 || (!blank && !sheet)) return StopAfterSentPages(pdev);

    if (dd.effects != 0 && !blank) ApplyEffects(dd, sheet, w, h);
    if (dd.devicePaperCode == kDeviceCodeA5Turned) {
        if (!blank && !Rotate90_8BPP(sheet, w, h, TurnClockwise(pdev) ? TRUE : FALSE)) return StopAfterSentPages(pdev);
        std::swap(w, h);
        std::swap(pw, ph);
    } else if (BackPage(pdev) && dd.manualDuplex == 2 && !blank) {
        ReverseImage(sheet, w, h);
    }
    if (dd.orientation == DMORIENT_LANDSCAPE) std::swap(pw, ph);

    const bool reduced = dd.zoom < 100;
    PageRecord page;
    // A device mode without a copy count still prints the page once.
    page.copies = dd.collate || dd.copies == 0 ? 1 : dd.copies;
    page.mediaType = dd.mediaType;
    page.bitsPerPixel = dd.printQuality == kQuality1200 ? 2 : 1;
    page.resolution = dd.yDpi / 10;
    page.source = static_cast<DWORD>(static_cast<WORD>(dd.sourceCode));
    page.paperWidth = static_cast<DWORD>(std::max<LONG>(pw, 0));
    page.paperHeight = static_cast<DWORD>(std::max<LONG>(ph, 0));
    const LONG rw = reduced ? RoundUp32(pw - kRasterMargin) : w;
    const LONG rh = reduced ? RoundUp32(ph - kRasterMargin) : h;
    if (rw <= 0 || rh <= 0) return StopAfterSentPages(pdev);
    page.rasterWidth = static_cast<DWORD>(rw);
    page.rasterHeight = static_cast<DWORD>(rh);
    page.paperCode = PaperCode(dd);
    page.darkness = dd.darkness;

    // The sheet's bits leave with it; the page buffers are the next page's.
    PageQueue* queue = RecordPageQueue(pdev);
    if (!queue) return FALSE;
    const LONG quality = dd.printQuality == kQuality1200 ? kQuality1200 : 600;
    ReadySheet ready;
    ready.record = page;
    ready.bitsBytes = HalftoneTargetBytes(rw, rh, quality);
    ready.bits = queue->TakeBits(ready.bitsBytes);
    if (!ready.bits) return StopAfterSentPages(pdev);
    if (!blank) {
        const BYTE* source = sheet;
        if (reduced) {
            BYTE* canvas = queue->Canvas(static_cast<size_t>(rw) * rh);
            if (!canvas) return StopAfterSentPages(pdev);
            std::memset(canvas, 255, static_cast<size_t>(rw) * rh);
            PlaceOnCanvas(pdev, sheet, w, h, canvas, rw, rh);
            source = canvas;
        }
        HalftoneImage(source, rw, rh, ready.bits.get(), quality);
    }
    ready.image = {ready.bits.get(), static_cast<DWORD>(rw) * page.bitsPerPixel, static_cast<DWORD>(rh)};
    ready.spoolPage = pdev->spool.pageCount;
    if (!queue->Add(std::move(ready))) return FALSE;
    ++pdev->outputPageCount;
    if (PipelineReplays(pdev)) ++pdev->spool.pageCount;
    return TRUE;
}
