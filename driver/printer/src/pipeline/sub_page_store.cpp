// The N-up sub-page writer: each reduced page framed when asked, turned and
// centred into the band it takes on the sheet, and appended to the "pn" file.
// The band goes to the file a block of lines at a time, turned straight into
// place: neither a page-sized band nor a turned copy of the page is made.
#include "printer/image_ops.h"
#include "printer/page_pipeline.h"

#include "core/page_buffers.h"
#include "platform/files.h"
#include "platform/win_errors.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr LONG kFrameInset = 8;
constexpr LONG kFrameThickness = 5;
// The band is written in blocks of about this many bytes.
constexpr size_t kBlockBytes = size_t{1} << 20;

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

// The band a sub-page takes: `width` bytes by `lines`, the page's lines (the
// page turned counter-clockwise, or as it is) from line `top` at column
// `left`, white around them. A page that does not fit leaves it white.
struct Band {
    LONG width = 0, lines = 0;
    bool turned = false;
    bool fits = true;
    LONG top = 0, left = 0;
};

// Two pages per sheet: the band by layout kind, `w` x `h` the page.
bool TwoUpBand(PDEV* pdev, LONG w, LONG h, Band& band)
{
    DEVDATA& dd = pdev->dd;
    const LONG W = static_cast<LONG>(dd.sendPageFormat[0]);
    const LONG H = static_cast<LONG>(dd.sendPageFormat[1]);
    switch (pdev->twoUpLayout) {
    case 1: // turned, centred into half the sheet's lines
        band = {h, H / 2, true, H / 2 >= w, (H / 2 - w) / 2, 0};
        break;
    case 2: // turned, centred across the sheet
        band = {W, w, true, W >= h, 0, (W - h) / 2};
        break;
    case 3: { // as it is, centred across the turned sheet
        ExchangeSheetFormat(dd);
        const LONG across = static_cast<LONG>(dd.sendPageFormat[0]);
        band = {across, h, false, across >= w, 0, (across - w) / 2};
        break;
    }
    case 4: { // as it is, centred into half the turned sheet's lines
        ExchangeSheetFormat(dd);
        const LONG half = static_cast<LONG>(dd.sendPageFormat[1]) / 2;
        band = {w, half, false, half >= h, (half - h) / 2, 0};
        break;
    }
    default: return false;
    }
    return band.width > 0 && band.lines > 0;
}

// Appends the band to the "pn" file at the store's write position: whole, or
// FALSE, as a short file would lose the sub-page from its sheet.
BOOL AppendBand(PDEV* pdev, const BYTE* page, LONG w, LONG h, const Band& band)
{
    if (!pdev->hNupFile || SetFilePointer(pdev->hNupFile, static_cast<LONG>(pdev->nupWritePos), nullptr, FILE_BEGIN) ==
                               INVALID_SET_FILE_POINTER)
        return Fail(ERROR_WRITE_FAULT);
    // A refused write keeps its own reason: a full disk is told as such.
    const auto write = [&](const BYTE* data, size_t bytes) -> BOOL {
        DWORD written = 0;
        if (!WriteFile(pdev->hNupFile, data, static_cast<DWORD>(bytes), &written, nullptr)) return FALSE;
        return written == bytes ? TRUE : Fail(ERROR_WRITE_FAULT);
    };
    const size_t bw = static_cast<size_t>(band.width);
    // A page as it is that is the band itself goes from the page buffer.
    if (!band.turned && band.fits && band.width == w && band.lines == h)
        return write(page, bw * static_cast<size_t>(h));
    const LONG pageLines = band.turned ? w : h;
    const LONG lineBytes = band.turned ? h : w;
    const LONG perBlock = static_cast<LONG>(std::max<size_t>(1, kBlockBytes / bw));
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[bw * static_cast<size_t>(std::min(perBlock, band.lines))]);
    if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    for (LONG first = 0; first < band.lines; first += perBlock) {
        const LONG n = std::min(perBlock, band.lines - first);
        // The page's lines in this block, [from, to) of the band.
        const LONG from = band.fits ? std::clamp(band.top, first, first + n) : first + n;
        const LONG to = band.fits ? std::clamp(band.top + pageLines, from, first + n) : first + n;
        BYTE* at = block.get();
        std::memset(at, 255, bw * static_cast<size_t>(from - first));
        std::memset(at + bw * static_cast<size_t>(to - first), 255, bw * static_cast<size_t>(first + n - to));
        BYTE* lines = at + bw * static_cast<size_t>(from - first);
        for (LONG l = from; l < to; ++l) {
            BYTE* line = lines + bw * static_cast<size_t>(l - from);
            std::memset(line, 255, static_cast<size_t>(band.left));
            std::memset(line + band.left + lineBytes, 255, bw - static_cast<size_t>(band.left + lineBytes));
            if (!band.turned) std::memcpy(line + band.left, page + static_cast<size_t>(l - band.top) * w, lineBytes);
        }
        if (band.turned && to > from)
            Rotate90Lines(page, w, h, FALSE, from - band.top, to - from, lines + band.left, static_cast<std::ptrdiff_t>(bw));
        if (!write(at, bw * static_cast<size_t>(n))) return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL StoreSubPage(PDEV* pdev)
{
    DEVDATA& dd = pdev->dd;
    BYTE* page = pdev->pGDIImage;
    const LONG w = dd.PrintableSurfacePixel[0];
    const LONG h = dd.PrintableSurfacePixel[1];
    const DWORD perSheet = static_cast<DWORD>(dd.pagesPerSheet);
    // A sub-page the sheet has no place for would be lost without a word.
    if (pdev->subPageIndex >= perSheet || pdev->subPageIndex >= static_cast<DWORD>(kMaxSubPages))
        return Fail(ERROR_BUFFER_OVERFLOW);
    if (!page || w <= 0 || h <= 0) return Fail(ERROR_INVALID_PARAMETER);
    if (dd.pageBorder) DrawPageFrame(page, w, h, kFrameInset, kFrameThickness, kFrameSolid, 0);

    Band band{w, h};
    if (perSheet == 2) {
        if (!TwoUpBand(pdev, w, h, band)) return Fail(ERROR_INVALID_PARAMETER);
    } else if (dd.orientation == DMORIENT_LANDSCAPE) {
        // Four or nine per sheet: a landscape page is stored upright.
        band = {h, w, true};
        ExchangeSheetFormat(dd);
    }
    if (!AppendBand(pdev, page, w, h, band)) return FALSE;

    const DWORD bytes = static_cast<DWORD>(static_cast<size_t>(band.width) * band.lines);
    NUP_SUBPAGE& entry = pdev->subPages[pdev->subPageIndex];
    entry.bytesPerLine = static_cast<DWORD>(band.width);
    entry.lines = static_cast<DWORD>(band.lines);
    entry.bytes = bytes;
    entry.offset = pdev->nupWritePos;
    entry.orientation = dd.orientation;
    pdev->nupWritePos += bytes;
    ++pdev->subPageIndex;
    return TRUE;
}
