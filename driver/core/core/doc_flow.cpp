// The document walk: start document, pages, end document and the bands of a
// banded (poster) page; the back end is reached through its hooks.
#include <cstring>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "core/temp_files.h"
#include "devdata/backend_hooks.h"
#include "platform/gdi.h" // ED_ABORTDOC
#include "trace/driver_trace.h"

namespace {

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
// The fax build serialises page output and job sending across device contexts.
class DriverLock {
public:
    explicit DriverLock(CRITICAL_SECTION& section) : section_(GetDriverLocks().created ? &section : nullptr) {
        if (section_) {
            EnterCriticalSection(section_);
        }
    }
    ~DriverLock() {
        if (section_) {
            LeaveCriticalSection(section_);
        }
    }
    DriverLock(const DriverLock&) = delete;
    DriverLock& operator=(const DriverLock&) = delete;

private:
    CRITICAL_SECTION* section_;
};
#endif

constexpr POINTL kLastBand{-1, -1};

} // namespace

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD dwJobId) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! DrvStartDoc: invalid pPDev");
        return FALSE;
    }
    if (dwJobId != 0) {
        pdev->jobId = dwJobId;
        QV_TRACE(0, "JobId = %d", static_cast<int>(dwJobId));
    }
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    // The size flag belongs to one document: a second document on the same
    // device context starts without it.
    FaxBlock(pdev)->job.FileSizeOut = 0;
#endif
    return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! DrvStartPage: invalid pPDev");
        return FALSE;
    }
    if ((pdev->dd.docFlags & kDocStarted) == 0) {
        if (!QvStartDoc(pdev)) {
            QV_TRACE(0, "! DrvStartDoc: we got error at QvStartDoc().");
            return FALSE;
        }
        pdev->dd.docFlags |= kDocStarted;
    }
    return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    DriverLock lock(GetDriverLocks().page);
#endif
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! DrvSendPage: invalid pPDev");
        return FALSE;
    }
    if (!QvSendPage(pdev)) {
        QV_TRACE(0, "! DrvSendPage: we got error at QvSendPage().");
        return FALSE;
    }
    if (!QvEndPage(pdev)) {
        QV_TRACE(0, "! DrvSendPage: we got error at QvEndPage().");
        return FALSE;
    }
    return TRUE;
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    DriverLock lock(GetDriverLocks().document);
#endif
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! DrvEndDoc: invalid pPDev");
        // An aborted job's record is sound: its fax job (never sent) and its
        // temporary files go now, so the next document starts clean.
        auto* aborted = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
        if (bValidatePDEV(aborted) && aborted->size == kPdevSize) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
            DiscardFaxJob(aborted);
#endif
            EndDocumentFiles(aborted);
            aborted->dd.docFlags &= ~kDocStarted;
        }
        return FALSE;
    }
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    if (fl & ED_ABORTDOC) {
        // An aborted fax is never sent; its TIFF, cover and information files go.
        DiscardFaxJob(pdev);
        EndDocumentFiles(pdev);
        pdev->dd.docFlags &= ~kDocStarted;
        return TRUE;
    }
#else
    (void)fl;
#endif
    BOOL result = TRUE;
    if (!QvEndDoc(pdev)) {
        QV_TRACE(0, "! DrvEndDoc: we got error at QvEndDoc().");
        result = FALSE;
    }
    pdev->dd.docFlags &= ~kDocStarted;
    return result;
}

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev || !pptl) {
        QV_TRACE(0, "! DrvStartBanding: invalid pPDev");
        return FALSE;
    }
    *pptl = {0, 0};
    pdev->bandIndex = 0;
    DrvStartPage(pso);
    return TRUE;
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev || !pptl) {
        QV_TRACE(0, "! DrvNextBand: invalid pPDev");
        return FALSE;
    }
    // The band just drawn leaves as a page of its own.
    DrvSendPage(pso);
    const BYTE poster = pdev->dd.poster;
    if (poster < 2 || poster > 4) {
        *pptl = kLastBand;
        return TRUE;
    }
    ++pdev->bandIndex;
    const LONG halfW = pdev->dd.PrintableSurfacePixel[0] / 2;
    const LONG halfH = pdev->dd.PrintableSurfacePixel[1] / 2;
    switch (pdev->bandIndex) {
    case 1: *pptl = {halfW, 0}; break;
    case 2: *pptl = {0, halfH}; break;
    case 3: *pptl = {halfW, halfH}; break;
    default: *pptl = kLastBand; break;
    }
    return TRUE;
}

BOOL DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev || !pbi) {
        QV_TRACE(0, "! DrvQueryPerBandInfo: invalid pPDev");
        return FALSE;
    }
    pbi->bRepeatThisBand = FALSE;
    pbi->szlBand = {static_cast<LONG>(pdev->dd.OrgSizePix[0]), static_cast<LONG>(pdev->dd.OrgSizePix[1])};
    pbi->ulHorzRes = static_cast<ULONG>(pdev->dd.PrintableSurfacePixel[0]);
    pbi->ulVertRes = static_cast<ULONG>(pdev->dd.PrintableSurfacePixel[1]);
    return TRUE;
}

BOOL QvEndPage(PDEV* pdev) {
    BOOL result = SendEntiePage(pdev, AT_END_PAGE);
    if (!result) {
        QV_TRACE(0, "! QvEndPage() : SendEntiePage return false.");
    }
    if (pdev->pGDIImage) {
        std::memset(pdev->pGDIImage, 255, pdev->imageBytes);
    } else {
        QV_TRACE(0, "! QvEndPage() : pPDev->pGDIImage == NULL.");
    }
    return result;
}
