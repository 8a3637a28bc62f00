// The surface GDI draws on: a device surface over an engine bitmap that wraps
// the 8-bit page buffer (0 black, 255 white).
#include <cstring>

#include "core/ddi_entries.h"
#include "core/page_buffers.h"
#include "core/pdev.h"
#include "platform/ddi_engine.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                HOOK_COPYBITS | HOOK_GRADIENTFILL | HOOK_ALPHABLEND | HOOK_TRANSPARENTBLT;
static_assert(kSurfaceHooks == 0x385FF);

void ReleaseSurfaces(PDEV* pdev) {
    if (pdev->psoBitmap) {
        EngUnlockSurface(pdev->psoBitmap);
        pdev->psoBitmap = nullptr;
    }
    if (pdev->hBitmap) {
        EngDeleteSurface(reinterpret_cast<HSURF>(pdev->hBitmap));
        pdev->hBitmap = nullptr;
    }
    if (pdev->hSurface) {
        EngDeleteSurface(pdev->hSurface);
        pdev->hSurface = nullptr;
    }
}

// Buffers first, then the engine objects over them; on failure everything
// made so far is released.
HSURF EnableSurface(PDEV* pdev) {
    const DEVDATA& dd = pdev->dd;
    SIZEL size;
    if (dd.banding) {
        size = {static_cast<LONG>(dd.OrgSizePix[0]), static_cast<LONG>(dd.OrgSizePix[1])};
    } else {
        size = {dd.PrintableSurfacePixel[0], dd.PrintableSurfacePixel[1]};
    }
    if (size.cx <= 0 || size.cy <= 0) {
        return nullptr;
    }
    const DWORD lineBytes = GetScanlineBytes(static_cast<DWORD>(size.cx), dd.bitmapFormat);
    const std::size_t imageBytes = static_cast<std::size_t>(lineBytes) * static_cast<std::size_t>(size.cy);
    const std::size_t sheetBytes = static_cast<std::size_t>(GetScanlineBytes(dd.sendPageFormat[0], dd.bitmapFormat)) *
                                   dd.sendPageFormat[1];
    if (imageBytes > 0xFFFFFFFFu) {
        return nullptr;
    }
    pdev->imageBytes = static_cast<DWORD>(imageBytes);
    // The page starts white. An N-up sheet is made white when the first
    // sheet is composed in it: a record that never composes one (a context
    // opened to measure a font) never touches its pages.
    pdev->pGDIImage = AllocFilledWithRetry(imageBytes, 255);
    if (IsNupRecord(pdev)) {
        pdev->pSheet = AllocZeroedWithRetry(sheetBytes);
        pdev->sheetWhite = false;
        if (!pdev->pSheet) {
            QV_TRACE(0, "! DrvEnableSurface: MEMALLOC NUP/Poster buffer fail .  Request: %d Byte",
                     static_cast<int>(sheetBytes));
            FreePageBuffers(pdev);
            return nullptr;
        }
    } else {
        pdev->pSheet = pdev->pGDIImage;
    }
    if (!pdev->pGDIImage) {
        QV_TRACE(0, "! DrvEnableSurface: MEMALLOC surface buffer fail .  Request: %d Byte",
                 static_cast<int>(imageBytes));
        FreePageBuffers(pdev);
        return nullptr;
    }

    pdev->hBitmap = EngCreateBitmap(size, static_cast<LONG>(lineBytes), dd.bitmapFormat, BMF_TOPDOWN, pdev->pGDIImage);
    if (!pdev->hBitmap) {
        QV_TRACE(0, "! DrvEnableSurface: EngCreateBitmap drawing surface fail. ");
        return nullptr;
    }
    pdev->psoBitmap = EngLockSurface(reinterpret_cast<HSURF>(pdev->hBitmap));
    if (!pdev->psoBitmap) {
        QV_TRACE(0, "! DrvEnableSurface: EngLockSurface bmp surface fail. ");
        return nullptr;
    }
    if (!EngAssociateSurface(reinterpret_cast<HSURF>(pdev->hBitmap), pdev->hdev, 0)) {
        QV_TRACE(0, "! DrvEnableSurface: EngAssociateSurface bmp surface fail. ");
        return nullptr;
    }
    pdev->hSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, dd.bitmapFormat);
    if (!pdev->hSurface) {
        QV_TRACE(0, "! DrvEnableSurface: EngCreateDeviceSurface device surface fail. ");
        return nullptr;
    }
    if (dd.banding) {
        EngMarkBandingSurface(pdev->hSurface);
    }
    if (!EngAssociateSurface(pdev->hSurface, pdev->hdev, kSurfaceHooks)) {
        QV_TRACE(0, "! DrvEnableSurface: EngAssociateSurface device surface fail. ");
        return nullptr;
    }
    return pdev->hSurface;
}

} // namespace

HSURF DrvEnableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (!bValidatePDEV(pdev)) {
        QV_TRACE(0, "! DrvEnableSurface:  bValidatePDEV Fail. ");
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    QV_TRACE(0, "-> DrvEnableSurface");
    HSURF surface = EnableSurface(pdev);
    if (!surface) {
        ReleaseSurfaces(pdev);
        FreePageBuffers(pdev);
        return nullptr;
    }
    QV_TRACE(0, "<- DrvEnableSurface");
    return surface;
}

void DrvDisableSurface(DHPDEV dhpdev) {
    auto* pdev = reinterpret_cast<PDEV*>(dhpdev);
    if (!bValidatePDEV(pdev)) {
        QV_TRACE(0, "! DrvDisableSurface: pPDev invalid. ");
        return;
    }
    ReleaseSurfaces(pdev);
    FreePageBuffers(pdev);
}
