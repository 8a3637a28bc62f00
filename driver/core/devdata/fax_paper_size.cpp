// Fax build's CalcPaperSize: the page is drawn at the fax resolution on one
// of the three fax papers; any other paper is drawn as A4.
#include <algorithm>
#include <utility>

#include "backend_hooks.h"
#include "core/pdev.h"
#include "fax_tables.h"
#include "paper_table.h"
#include "trace/driver_trace.h"

using namespace devmode;

namespace {

// Paper length in tenths of a millimetre to pixels, raised to an even count.
LONG EvenPixels(LONG tenthsMm, DWORD dpi) {
    auto px = static_cast<LONG>(tenthsMm / 10.0 / 25.4 * dpi + 0.5);
    return px % 2 != 0 ? px + 1 : px;
}

} // namespace

void CalcPaperSize(PDEV* pdev, const PrinterDevmode& dm) {
    DEVDATA& dd = pdev->dd;
    ConstBytes pb = dm.bytes();
    const faxtables::FaxIndexes indexes = faxtables::FaxIndexesOf(Get(pb, pub::dmYResolution), Get(pb, pub::dmPaperSize));
    const int res = indexes.resolution;
    const int paper = indexes.paper;
    if (!indexes.resolutionKnown) {
        QV_TRACE(0, "resolution index error!!!! set to 200x100");
    }
    int row = 0;
    if (!indexes.paperKnown) {
        QV_TRACE(0, "paper index error!!!! set to a4");
    } else {
        row = GetPaperArrayIndex(faxtables::kFaxPaperIds[paper], PaperTable);
    }
    const PAPERINFO& info = PaperTable[row];

    FAXDEVDATA& fax = FaxBlock(pdev)->dev;
    fax.faxResolutionIndex = static_cast<SHORT>(res);
    fax.FaxSettings[0] = static_cast<BYTE>(res);
    fax.faxPaperIndex = static_cast<SHORT>(paper);
    fax.faxWidth = static_cast<DWORD>(faxtables::kFaxPageSizes[paper][res].width);
    fax.faxHeight = static_cast<DWORD>(faxtables::kFaxPageSizes[paper][res].height);
    fax.faxXDpi = faxtables::kFaxResolutions[res].tiffXDpi;
    fax.faxYDpi = faxtables::kFaxResolutions[res].tiffYDpi;

    LONG entireW = EvenPixels(info.width, dd.xDpi);
    LONG entireH = EvenPixels(info.height, dd.yDpi);
    LONG gray = faxtables::FaxGrayPageHeight(paper, res);
    LONG printW = std::min(gray, entireW);
    LONG printH = std::min(gray, entireH);
    if (dd.orientation == DMORIENT_PORTRAIT) {
        printW -= printW % 32;
    } else {
        printH -= printH % 32;
    }
    dd.paperId = info.id;
    dd.devicePaperCode = info.deviceCode;
    dd.paperExtra[0] = info.extra[0];
    dd.paperExtra[1] = info.extra[1];
    if (dd.orientation == DMORIENT_LANDSCAPE) {
        std::swap(entireW, entireH);
        std::swap(printW, printH);
    }
    dd.EntireSurfacePixel[0] = entireW;
    dd.EntireSurfacePixel[1] = entireH;
    dd.PrintableSurfacePixel[0] = printW;
    dd.PrintableSurfacePixel[1] = printH;
    dd.OrgSizePix[0] = static_cast<DWORD>(printW);
    dd.OrgSizePix[1] = static_cast<DWORD>(printH);
    // The fax validation keeps one page per sheet, so the N-up scale never applies.
    dd.banding = 0;
    if (dd.zoom >= 25 && dd.zoom < 100) {
        dd.OrgSizePix[0] = static_cast<DWORD>(dd.OrgSizePix[0] * dd.zoom / 100);
        dd.OrgSizePix[1] = static_cast<DWORD>(dd.OrgSizePix[1] * dd.zoom / 100);
    }
    dd.sendPageFormat[0] = dd.OrgSizePix[0];
    dd.sendPageFormat[1] = dd.OrgSizePix[1];
    QV_TRACE(0, "   <Size> EntireSurfacePixel:[%d,%d]  PrintableSurfacePixel:[%d,%d]", entireW, entireH, printW,
             printH);
}
