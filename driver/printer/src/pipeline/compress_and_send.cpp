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
#include "platform/system_info.h"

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

// The w x h sheet where it lies on the white rw x rh raster, row by row:
// a sheet larger than the raster is clipped, nothing is taken from outside
// it. A row the sheet fills is the sheet's own; no raster is ever made.
struct SheetOnRaster {
    const BYTE* sheet;
    LONG w, h, rw, rh;
    LONG x0 = 0, y0 = 0;   // where the sheet's corner lands
    LONG from = 0, to = 0; // the sheet's columns on the raster

    SheetOnRaster(const PDEV* pdev, const BYTE* sheet, LONG w, LONG h, LONG rw, LONG rh)
        : sheet(sheet), w(w), h(h), rw(rw), rh(rh)
    {
        const DEVDATA& dd = pdev->dd;
        const bool turned = dd.devicePaperCode == kDeviceCodeA5Turned;
        if (turned && dd.orientation == DMORIENT_PORTRAIT) x0 = rw - w;
        else if (!turned && dd.orientation != DMORIENT_PORTRAIT) y0 = rh - h;
        from = std::max<LONG>(0, -x0);
        to = std::min<LONG>(w, rw - x0);
    }

    const BYTE* Row(LONG y, BYTE* scratch) const
    {
        const LONG i = y - y0;
        if (i < 0 || i >= h || from >= to) {
            std::memset(scratch, 255, static_cast<size_t>(rw));
            return scratch;
        }
        const BYTE* line = sheet + static_cast<size_t>(i) * w;
        if (x0 + from == 0 && to - from == rw) return line + from;
        std::memset(scratch, 255, static_cast<size_t>(x0 + from));
        std::memcpy(scratch + x0 + from, line + from, static_cast<size_t>(to - from));
        std::memset(scratch + x0 + to, 255, static_cast<size_t>(rw - x0 - to));
        return scratch;
    }
};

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
    const LONG quality = dd.printQuality == kQuality1200 ? kQuality1200 : 600;
    ReadySheet ready;
    ready.record = page;
    ready.bitsBytes = HalftoneTargetBytes(rw, rh, quality);
    PageQueue* queue = RecordPageQueue(pdev, ready.bitsBytes);
    if (!queue) return FALSE;
    ready.bits = queue->TakeBits(ready.bitsBytes);
    if (!ready.bits) return StopAfterSentPages(pdev);
    if (!blank) {
        const SheetOnRaster placed(pdev, sheet, w, h, rw, rh);
        const auto halftone = [placed, rw, rh, quality](BYTE* bits, unsigned threads) {
            HalftoneRows([&placed](LONG y, BYTE* scratch) { return placed.Row(y, scratch); }, rw, rh, bits, quality,
                         threads);
        };
        if (sheet == pdev->pGDIImage) {
            // The page surface is the next page's once this returns.
            halftone(ready.bits.get(), GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
        } else {
            // An N-up sheet of its own: halftoned and made white again by the
            // encoder's thread, while the next pages are drawn and stored.
            ready.halftone = [halftone](BYTE* bits) { halftone(bits, 1); };
            ready.sheetToWhiten = sheet;
            ready.sheetBytes = static_cast<size_t>(w) * static_cast<size_t>(h);
        }
    }
    ready.image = {ready.bits.get(), static_cast<DWORD>(rw) * page.bitsPerPixel, static_cast<DWORD>(rh)};
    ready.spoolPage = pdev->spool.pageCount;
    if (!queue->Add(std::move(ready))) return FALSE;
    ++pdev->outputPageCount;
    if (PipelineReplays(pdev)) ++pdev->spool.pageCount;
    return TRUE;
}
