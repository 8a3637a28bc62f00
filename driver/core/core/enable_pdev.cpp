// The device record's life: enable, complete, reset across a device-mode
// change, disable.
#include <cstring>
#include <vector>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "core/default_devmode.h"
#include "core/job_carry.h"
#include "core/page_buffers.h"
#include "core/temp_files.h"
#include "devdata/fill_devcaps.h"
#include "devdata/backend_hooks.h"
#include "devdata/fill_devdata.h"
#include "platform/ddi_engine.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

// The caller's device mode as far as it declares itself: dmSize plus
// dmDriverExtra bytes, read no further.
devmode::ConstBytes CallerDevmode(const DEVMODEW* pdm) {
    if (!pdm) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pdm);
    std::size_t declared = static_cast<std::size_t>(pdm->dmSize) + pdm->dmDriverExtra;
    return devmode::ConstBytes(bytes, declared);
}

// Fax build: whether two records put pages into the same fax frame (paper
// and resolution). The printer build has no such frame.
bool SameFaxFrame([[maybe_unused]] PDEV* a, [[maybe_unused]] PDEV* b) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    const FAXDEVDATA& x = FaxBlock(a)->dev;
    const FAXDEVDATA& y = FaxBlock(b)->dev;
    return x.faxPaperIndex == y.faxPaperIndex && x.faxResolutionIndex == y.faxResolutionIndex &&
           x.faxWidth == y.faxWidth && x.faxHeight == y.faxHeight;
#else
    return true;
#endif
}

void DeletePalette(PDEV* pdev) {
    if (pdev->hPalette) {
        EngDeletePalette(pdev->hPalette);
        pdev->hPalette = nullptr;
    }
}

} // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
    QV_TRACE(0, "-> DrvEnablePDEV");
    PDEV* pdev = AllocPDEV();
    if (!pdev) {
        QV_TRACE(0, "! DrvEnablePDEV : mallco PDEV fail. ");
        return nullptr;
    }
    pdev->hPrinter = hDriver;
    std::vector<std::uint8_t> printerDefault;
    if (!pdm) {
        QV_TRACE(0, "  pUIData = NULL;  ");
        printerDefault = ReadDefaultDevmode(hDriver);
        if (!printerDefault.empty()) {
            pdm = reinterpret_cast<DEVMODEW*>(printerDefault.data());
        }
    }
    devmode::ConstBytes devmodeBytes = CallerDevmode(pdm);
    if (!printerDefault.empty() && devmodeBytes.size() > printerDefault.size()) {
        devmodeBytes = devmodeBytes.first(printerDefault.size());
    }
    if (!FillDevData(pdev, devmodeBytes)) {
        QV_TRACE(0, "! DrvEnablePDEV : FillDevData fail. ");
        FreePDEV(pdev);
        return nullptr;
    }
    if (!FillDevCaps(pdev, cjCaps, pdevcaps)) {
        QV_TRACE(0, "! DrvEnablePDEV : FillDevCaps fail. ");
        FreePDEV(pdev);
        return nullptr;
    }
    if (!FillDevInfo(pdev, cjDevInfo, pdi)) {
        QV_TRACE(0, "! DrvEnablePDEV : FillDevInfo fail. ");
        DeletePalette(pdev);
        FreePDEV(pdev);
        return nullptr;
    }
    if (phsurfPatterns) {
        for (ULONG i = 0; i < cPat; ++i) {
            phsurfPatterns[i] = nullptr;
        }
    }
    QV_TRACE(0, "<- DrvEnablePDEV");
    return reinterpret_cast<DHPDEV>(pdev);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (!bValidatePDEV(pdev)) {
        QV_TRACE(0, "! DrvCompletePDEV: pPDev invalid. ");
        return;
    }
    pdev->hdev = hdev;
}

void DrvDisablePDEV(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (!bValidatePDEV(pdev)) {
        QV_TRACE(0, "! DrvDisablePDEV: pPDev invalid. ");
        return;
    }
    DeletePalette(pdev);
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    // A fax document that never reached its end is never sent: its TIFF file
    // is closed, the library released and the job's files removed.
    if (pdev->dd.docFlags & kDocStarted) {
        DiscardFaxJob(pdev);
    }
#endif
    // A document that never reached its end (aborted, failed) leaves no
    // temporary file behind.
    EndDocumentFiles(pdev);
    FreePageBuffers(pdev);
    FreePDEV(pdev);
}

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
    auto* oldPdev = reinterpret_cast<PDEV*>(dhpdevOld);
    auto* newPdev = reinterpret_cast<PDEV*>(dhpdevNew);
    if (!bValidatePDEV(oldPdev) || !bValidatePDEV(newPdev)) {
        QV_TRACE(0, "! DrvResetPDEV: pPDev invalid. ");
        return FALSE;
    }
    if ((oldPdev->dd.docFlags & kDocStarted) != 0 && !SameFaxFrame(oldPdev, newPdev)) {
        // Every page of a fax job shares one frame: the TIFF file and the
        // settings frame carry one paper and one resolution. A change of
        // either is refused until the document ends; the old device stays.
        QV_TRACE(0, "! DrvResetPDEV: fax paper or resolution changed in the middle of a document.");
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    newPdev->jobId = oldPdev->jobId;
    if ((oldPdev->dd.docFlags & kDocStarted) == 0) {
        return TRUE;
    }
    if (!CarryRunningJob(oldPdev, newPdev)) {
        return FALSE;
    }
    newPdev->outputPageCount = oldPdev->outputPageCount;
    newPdev->sentPageCount = oldPdev->sentPageCount;
    newPdev->dd.docFlags = oldPdev->dd.docFlags;
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    std::memcpy(static_cast<void*>(FaxBlock(newPdev)), FaxBlock(oldPdev), sizeof(FAXBLOCK));
    // The running job now belongs to the new record: the old one's teardown
    // must not close its TIFF file.
    FaxBlock(oldPdev)->job = FAXJOBSTATE{};
#endif
    oldPdev->dd.docFlags &= ~kDocStarted;
    return TRUE;
}
