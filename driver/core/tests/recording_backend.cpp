#include "recording_backend.h"

#include <utility>

#include "core/page_buffers.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"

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

} // namespace recording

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

BOOL QvStartDoc(PDEV*) {
    g_log.calls.push_back("QvStartDoc");
    return g_config.failStartDoc ? FALSE : TRUE;
}

BOOL QvSendPage(PDEV* pdev) {
    g_log.calls.push_back("QvSendPage");
    ++pdev->sentPageCount;
    return g_config.failSendPage ? FALSE : TRUE;
}

BOOL SendEntiePage(PDEV* pdev, DWORD moment) {
    g_log.calls.push_back("SendEntiePage(" + std::to_string(moment) + ")");
    if (moment & AT_END_PAGE) {
        const DWORD w = pdev->dd.sendPageFormat[0];
        const DWORD h = pdev->dd.sendPageFormat[1];
        g_log.sheets.push_back({w, h, std::vector<BYTE>(pdev->pSheet, pdev->pSheet + static_cast<std::size_t>(w) * h)});
        ++pdev->outputPageCount;
    }
    return TRUE;
}

BOOL QvEndDoc(PDEV* pdev) {
    g_log.calls.push_back("QvEndDoc");
    SendEntiePage(pdev, AT_END_DOC);
    EndDocumentFiles(pdev);
    return g_config.failEndDoc ? FALSE : TRUE;
}
