// The driver's exported entry points and the function table GDI receives.
#include <algorithm>

#include "core/ddi_entries.h"
#include "platform/win_errors.h"
#include "trace/driver_trace.h"

namespace {

// Written only by DllEntryPoint on process attach, and read through DriverModule.
HINSTANCE g_module = nullptr;
// One set of locks serves the whole process; created stays false until CreateLocks has made all
// three.
DriverLocks g_locks{};

constexpr DWORD kLockSpinCount = 0x80000400;

// Both builds hand GDI this table in this order.
const DRVFN kDriverFunctions[kDriverTableEntries] = {
    {INDEX_DrvDisableDriver, ToPfn(DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, ToPfn(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, ToPfn(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, ToPfn(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, ToPfn(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, ToPfn(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, ToPfn(DrvDisableSurface)},
    {INDEX_DrvLineTo, ToPfn(DrvLineTo)},
    {INDEX_DrvStrokePath, ToPfn(DrvStrokePath)},
    {INDEX_DrvStrokeAndFillPath, ToPfn(DrvStrokeAndFillPath)},
    {INDEX_DrvFillPath, ToPfn(DrvFillPath)},
    {INDEX_DrvRealizeBrush, ToPfn(DrvRealizeBrush)},
    {INDEX_DrvDitherColor, ToPfn(DrvDitherColor)},
    {INDEX_DrvBitBlt, ToPfn(DrvBitBlt)},
    {INDEX_DrvStretchBlt, ToPfn(DrvStretchBlt)},
    {INDEX_DrvCopyBits, ToPfn(DrvCopyBits)},
    {INDEX_DrvPlgBlt, ToPfn(DrvPlgBlt)},
    {INDEX_DrvAlphaBlend, ToPfn(DrvAlphaBlend)},
    {INDEX_DrvGradientFill, ToPfn(DrvGradientFill)},
    {INDEX_DrvTransparentBlt, ToPfn(DrvTransparentBlt)},
    {INDEX_DrvPaint, ToPfn(DrvPaint)},
    {INDEX_DrvGetGlyphMode, ToPfn(DrvGetGlyphMode)},
    {INDEX_DrvTextOut, ToPfn(DrvTextOut)},
    {INDEX_DrvSendPage, ToPfn(DrvSendPage)},
    {INDEX_DrvStartPage, ToPfn(DrvStartPage)},
    {INDEX_DrvStartDoc, ToPfn(DrvStartDoc)},
    {INDEX_DrvEndDoc, ToPfn(DrvEndDoc)},
    {INDEX_DrvStartBanding, ToPfn(DrvStartBanding)},
    {INDEX_DrvNextBand, ToPfn(DrvNextBand)},
    {INDEX_DrvQueryPerBandInfo, ToPfn(DrvQueryPerBandInfo)},
    {INDEX_DrvEscape, ToPfn(DrvEscape)},
};

// Sections are made in the order third, page, document; a failure deletes those already made, so
// created stays false and the next enable tries all three again.
bool CreateLocks() {
    if (g_locks.created) {
        // A second enable without a disable keeps the locks it has.
        return true;
    }
    if (!InitializeCriticalSectionAndSpinCount(&g_locks.third, kLockSpinCount)) {
        return false;
    }
    if (!InitializeCriticalSectionAndSpinCount(&g_locks.page, kLockSpinCount)) {
        DeleteCriticalSection(&g_locks.third);
        return false;
    }
    if (!InitializeCriticalSectionAndSpinCount(&g_locks.document, kLockSpinCount)) {
        DeleteCriticalSection(&g_locks.page);
        DeleteCriticalSection(&g_locks.third);
        return false;
    }
    g_locks.created = true;
    return true;
}

} // namespace

DriverLocks& GetDriverLocks() { return g_locks; }
HINSTANCE DriverModule() { return g_module; }

extern "C" BOOL DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID) {
    // Other reasons, thread attach and detach among them, leave g_module as it was.
    if (reason == 1) { // DLL_PROCESS_ATTACH
        g_module = module;
    }
    return TRUE;
}

extern "C" BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    DrvTraceSetup();
    QV_TRACE(0, "-> DrvEnableDriver");
    // The locks are made before the arguments are checked, so a refused enable still leaves them
    // in place until DrvDisableDriver.
    if (!CreateLocks()) {
        QV_TRACE(0, "! DrvEnableDriver");
        return FALSE;
    }
    if (iEngineVersion < kDdiDriverVersion) {
        QV_TRACE(0, "! DrvEnableDriver");
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    // A buffer shorter than DRVENABLEDATA, or a null pointer, is refused before anything is
    // written to it.
    if (cj < sizeof(DRVENABLEDATA) || !pded) {
        QV_TRACE(0, "! DrvEnableDriver");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = kDdiDriverVersion;
    // GDI reads c entries from pdrvfn, so this must equal the array's bound of 31.
    pded->c = kDriverTableEntries;
    // GDI copies the table and never writes through it.
    pded->pdrvfn = const_cast<DRVFN*>(kDriverFunctions);
    QV_TRACE(0, "<- DrvEnableDriver");
    return TRUE;
}

extern "C" void DrvDisableDriver() {
    QV_TRACE(0, "-> DrvDisableDriver");
    // The flag makes a disable without a successful enable, or a repeated disable, delete nothing;
    // clearing it lets a later enable create the locks anew.
    if (g_locks.created) {
        DeleteCriticalSection(&g_locks.third);
        DeleteCriticalSection(&g_locks.page);
        DeleteCriticalSection(&g_locks.document);
        g_locks.created = false;
    }
    QV_TRACE(0, "<- DrvDisableDriver");
}

extern "C" BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
    // Only the user-mode query is answered; any other mode fails with ERROR_INVALID_PARAMETER.
    if (dwMode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    constexpr DWORD kNeeded = sizeof(DWORD);
    // The size, four bytes, is reported before the buffer is checked, so a caller passing no
    // buffer learns what to allocate.
    if (pcbNeeded) {
        *pcbNeeded = kNeeded;
    }
    if (!pBuffer || cbBuf < kNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD userMode = 1;
    // The value is copied in byte by byte, so pBuffer need not be aligned for a DWORD.
    std::copy_n(reinterpret_cast<const BYTE*>(&userMode), kNeeded, static_cast<BYTE*>(pBuffer));
    return TRUE;
}
