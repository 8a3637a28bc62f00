#include "recording_backend.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/page_buffers.h"
#include "core/printer_write.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"
#include "nup/nup.h"
#include "platform/files.h"
#include "spool/spool.h"

namespace recording {
namespace {

Log g_log;
Config g_config;

} // namespace

void Reset(const Config& config) {
    g_log = Log{};
    g_config = config;
}

Log& TheLog() { return g_log; }

std::string PageChunk(DWORD page) { return "P" + std::to_string(page); }

namespace {

// Held for replay as the printer back end does: the first collated copy
// goes out while it is kept, reverse order and manual duplex wait for the end.
BOOL Send(PDEV* pdev, const std::string& chunk, bool pageData, DWORD page) {
    SP_PARAM p{};
    p.hPrinter = pdev->hPrinter;
    p.data = reinterpret_cast<const BYTE*>(chunk.data());
    p.dataSize = static_cast<DWORD>(chunk.size());
    p.hSpFile = pdev->spool.hSpFile;
    p.hHeadFile = pdev->spool.hHeadFile;
    p.page = page;
    p.isPageData = pageData ? 1 : 0;
    p.spooling = RecordReplays(pdev) && pdev->spool.hSpFile ? 1 : 0;
    p.alsoSend = pdev->dd.collate && pdev->dd.copies > 1 && !pdev->dd.reverse && pdev->dd.manualDuplex == 0;
    p.sizeArray = pdev->spool.sizeArray;
    return SendToSpooler(&p);
}

// The sub-page writer: the page buffer's first pixel as a synthetic
// sub-page of a sheet cell's size; no sub-page beyond the sheet's count.
BOOL StoreSubPage(PDEV* pdev) {
    const DWORD perSheet = static_cast<DWORD>(pdev->dd.pagesPerSheet);
    if (pdev->subPageIndex >= perSheet || !pdev->hNupFile) {
        return FALSE;
    }
    const int rows = NupRowsPerSheet(pdev);
    const int columns = perSheet == 9 ? 3 : perSheet == 4 ? 2 : 1;
    const DWORD w = pdev->dd.sendPageFormat[0] / columns;
    const DWORD h = pdev->dd.sendPageFormat[1] / rows;
    std::vector<BYTE> pixels(static_cast<std::size_t>(w) * h, pdev->pGDIImage[0]);
    DWORD written = 0;
    if (!WriteFile(pdev->hNupFile, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr) ||
        written != pixels.size()) {
        return FALSE;
    }
    pdev->subPages[pdev->subPageIndex] = {w, h, w * h, pdev->nupWritePos, pdev->dd.orientation};
    pdev->nupWritePos += w * h;
    ++pdev->subPageIndex;
    return TRUE;
}

} // namespace

} // namespace recording

using recording::Send;
using recording::StoreSubPage;

BOOL WriteToPrinter(HANDLE, const BYTE* data, DWORD count, DWORD* written) {
    recording::Log& log = recording::g_log;
    ++log.printerCalls;
    auto& failures = recording::g_config.writeFailures;
    if (!failures.empty()) {
        const DWORD took = std::min(failures.front().written, count);
        failures.erase(failures.begin());
        if (took > 0) {
            log.printed.emplace_back(reinterpret_cast<const char*>(data), took);
        }
        *written = took;
        return FALSE;
    }
    log.printed.emplace_back(reinterpret_cast<const char*>(data), count);
    *written = count;
    return TRUE;
}

using recording::g_config;
using recording::g_log;

BOOL VaildateSetUIData(devmode::PrinterDevmode& dm) {
    ++g_log.validated;
    // What a back end repairs must reach the record.
    if (devmode::Get(dm.priv(), devmode::priv::Zoom) == 0) {
        devmode::Set(dm.priv(), devmode::priv::Zoom, 100);
    }
    return TRUE;
}

void CalcPaperSize(PDEV* pdev, const devmode::PrinterDevmode&) {
    DEVDATA& dd = pdev->dd;
    ++g_log.sized;
    g_log.zoomSeen = dd.zoom;
    g_log.dpiSeen = dd.xDpi;
    g_log.orientationSeen = dd.orientation;
    LONG w = g_config.width;
    LONG h = g_config.height;
    if (dd.orientation == DMORIENT_LANDSCAPE) {
        std::swap(w, h);
    }
    dd.EntireSurfacePixel[0] = dd.PrintableSurfacePixel[0] = w;
    dd.EntireSurfacePixel[1] = dd.PrintableSurfacePixel[1] = h;
    dd.OrgSizePix[0] = dd.sendPageFormat[0] = static_cast<DWORD>(w);
    dd.OrgSizePix[1] = dd.sendPageFormat[1] = static_cast<DWORD>(h);
    dd.banding = 0;
    if (dd.poster == 2) {
        // A poster is drawn at twice the size, one quarter per band.
        dd.PrintableSurfacePixel[0] = 2 * w;
        dd.PrintableSurfacePixel[1] = 2 * h;
        dd.banding = 1;
    }
}

BOOL QvStartDoc(PDEV* pdev) {
    g_log.calls.push_back("QvStartDoc");
    if (g_config.failStartDoc) {
        return FALSE;
    }
    if (RecordReplays(pdev) && !SP_Init(pdev)) {
        return FALSE;
    }
    if (IsNupRecord(pdev) && !Nup_Init(pdev)) {
        return FALSE;
    }
    return Send(pdev, recording::kHeaderChunk, false, 0);
}

BOOL QvSendPage(PDEV* pdev) {
    g_log.calls.push_back("QvSendPage");
    ++pdev->sentPageCount;
    if (g_config.failSendPage) {
        return FALSE;
    }
    return IsNupRecord(pdev) ? StoreSubPage(pdev) : TRUE;
}

void ReleaseDocBuffer(PDEV* pdev) {
    std::free(pdev->pDocBuffer);
    pdev->pDocBuffer = nullptr;
}

BOOL SendEntiePage(PDEV* pdev, DWORD moment) {
    g_log.calls.push_back("SendEntiePage(" + std::to_string(moment) + ")");
    BOOL composeFailed = FALSE;
    const bool ready = IsNupRecord(pdev) ? Nup_GetEntiePage(pdev, moment, &composeFailed)
                                         : (moment & AT_END_PAGE) != 0;
    if (!ready) {
        return composeFailed ? FALSE : TRUE;
    }
    const DWORD w = pdev->dd.sendPageFormat[0];
    const DWORD h = pdev->dd.sendPageFormat[1];
    g_log.sheets.push_back({w, h, std::vector<BYTE>(pdev->pSheet, pdev->pSheet + static_cast<std::size_t>(w) * h)});
    if (pdev->pSheet != pdev->pGDIImage) {
        std::fill_n(pdev->pSheet, static_cast<std::size_t>(w) * h, BYTE{255});
    }
    const DWORD page = pdev->outputPageCount++;
    // Kept pages are numbered from the last complete replay on.
    const DWORD kept = RecordReplays(pdev) ? pdev->spool.pageCount++ : 0;
    return Send(pdev, recording::PageChunk(page + 1), true, kept);
}

BOOL QvEndDoc(PDEV* pdev) {
    g_log.calls.push_back("QvEndDoc");
    BOOL ok = SendEntiePage(pdev, AT_END_DOC);
    if (ok && RecordReplays(pdev) && pdev->spool.sizeArray[0] != 0) {
        ok = SP_Send(pdev);
    }
    EndDocumentFiles(pdev);
    return ok && !g_config.failEndDoc ? TRUE : FALSE;
}
