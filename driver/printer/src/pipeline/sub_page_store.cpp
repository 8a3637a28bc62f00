// The N-up sub-page writer: each reduced page framed when asked, turned and
// centred into the band it takes on the sheet, and appended to the "pn" file.
#include "printer/image_ops.h"
#include "printer/page_pipeline.h"

#include "core/page_buffers.h"
#include "platform/files.h"
#include "platform/win_errors.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr LONG kFrameInset = 8;
constexpr LONG kFrameThickness = 5;

struct FreeBlock {
    void operator()(BYTE* p) const { std::free(p); }
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

void ExchangeSheetFormat(DEVDATA& dd)
{
    dd.sendPageFormat[0] = dd.OrgSizePix[1];
    dd.sendPageFormat[1] = dd.OrgSizePix[0];
}

// The whole block at the store's write position, or FALSE: a short "pn" file
// would lose the sub-page from its sheet.
BOOL AppendToStore(PDEV* pdev, const BYTE* data, DWORD bytes)
{
    DWORD written = 0;
    if (!pdev->hNupFile ||
        SetFilePointer(pdev->hNupFile, static_cast<LONG>(pdev->nupWritePos), nullptr, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER)
        return Fail(ERROR_WRITE_FAULT);
    // A refused write keeps its own reason: a full disk is told as such.
    if (!WriteFile(pdev->hNupFile, data, bytes, &written, nullptr))
        return FALSE;
    return written == bytes ? TRUE : Fail(ERROR_WRITE_FAULT);
}

// Two pages per sheet: the band the page takes, by layout kind.
BOOL StoreTwoUpBand(PDEV* pdev, BYTE* page, LONG w, LONG h, LONG& bw, LONG& bh, std::unique_ptr<BYTE, FreeBlock>& band)
{
    DEVDATA& dd = pdev->dd;
    const LONG W = static_cast<LONG>(dd.sendPageFormat[0]);
    const LONG H = static_cast<LONG>(dd.sendPageFormat[1]);
    const DWORD kind = pdev->twoUpLayout;
    switch (kind) {
    case 1: bw = h; bh = H / 2; break;
    case 2: bw = W; bh = w; break;
    case 3: ExchangeSheetFormat(dd); bw = static_cast<LONG>(dd.sendPageFormat[0]); bh = h; break;
    case 4: ExchangeSheetFormat(dd); bw = w; bh = static_cast<LONG>(dd.sendPageFormat[1]) / 2; break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    if (bw <= 0 || bh <= 0) return Fail(ERROR_INVALID_PARAMETER);
    band.reset(static_cast<BYTE*>(std::malloc(static_cast<size_t>(bw) * bh)));
    if (!band) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memset(band.get(), 255, static_cast<size_t>(bw) * bh);
    if (kind == 1 || kind == 2) {
        if (!Rotate90_8BPP(page, w, h, FALSE)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        std::swap(w, h);
    }
    // A page that does not fit its band leaves the band white.
    if (kind == 1 || kind == 4) CenterLines(page, w, h, band.get(), bh);
    else CenterColumns(page, w, h, band.get(), bw);
    return TRUE;
}

} // namespace

BOOL StoreSubPage(PDEV* pdev)
{
    DEVDATA& dd = pdev->dd;
    BYTE* page = pdev->pGDIImage;
    LONG w = dd.PrintableSurfacePixel[0];
    LONG h = dd.PrintableSurfacePixel[1];
    const DWORD perSheet = static_cast<DWORD>(dd.pagesPerSheet);
    // A sub-page the sheet has no place for would be lost without a word.
    if (pdev->subPageIndex >= perSheet || pdev->subPageIndex >= static_cast<DWORD>(kMaxSubPages))
        return Fail(ERROR_BUFFER_OVERFLOW);
    if (!page || w <= 0 || h <= 0) return Fail(ERROR_INVALID_PARAMETER);
    if (dd.pageBorder) DrawPageFrame(page, w, h, kFrameInset, kFrameThickness, kFrameSolid, 0);

    const BYTE* stored = page;
    LONG sw = w, sh = h;
    std::unique_ptr<BYTE, FreeBlock> band;
    if (perSheet == 2) {
        if (!StoreTwoUpBand(pdev, page, w, h, sw, sh, band)) return FALSE;
        stored = band.get();
    } else if (dd.orientation == DMORIENT_LANDSCAPE) {
        if (!Rotate90_8BPP(page, w, h, FALSE)) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        std::swap(sw, sh);
        ExchangeSheetFormat(dd);
    }
    const DWORD bytes = static_cast<DWORD>(static_cast<size_t>(sw) * sh);
    if (!AppendToStore(pdev, stored, bytes)) return FALSE;

    NUP_SUBPAGE& entry = pdev->subPages[pdev->subPageIndex];
    entry.bytesPerLine = static_cast<DWORD>(sw);
    entry.lines = static_cast<DWORD>(sh);
    entry.bytes = bytes;
    entry.offset = pdev->nupWritePos;
    entry.orientation = dd.orientation;
    pdev->nupWritePos += bytes;
    ++pdev->subPageIndex;
    return TRUE;
}
