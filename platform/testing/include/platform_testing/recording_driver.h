// A rendering driver for tests: it records every driver-interface call with
// its arguments and draws by handing each hook to the engine, on an 8-bit gray
// page buffer, as a real printer driver does.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace platform_testing {

struct RecordingDriverConfig {
    SIZEL page{64, 64};  // page buffer, pixels
    ULONG dpi = 600;
    bool banded = false; // marks the device surface banded; two bands per page
    FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                  HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_GRADIENTFILL |
                  HOOK_ALPHABLEND | HOOK_TRANSPARENTBLT;
};

// Process-wide, like a loaded driver: Reset() before each test.
namespace recording_driver {

void Reset(const RecordingDriverConfig& config = {});
// Every call so far, one line each: the entry point's name and its arguments.
const std::vector<std::string>& Calls();
std::vector<std::string> CallNames();
void ClearCalls();

// The driver's own entry point, as GDI finds it in the library.
BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);

// The device record the driver keeps behind its DHPDEV.
struct Pdev {
    HDEV hdev = nullptr;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = nullptr;
    SURFOBJ* psoBitmap = nullptr; // the page buffer every hook draws on
    HSURF surface = nullptr;      // the device surface GDI draws on
    std::vector<BYTE> page;
    SIZEL size{};
    LONG band = 0;
};
Pdev* FromSurface(SURFOBJ* pso);

// For tests without GDI: enables the driver on an engine device the way GDI
// does (DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface) and returns the
// locked device surface; Disable undoes it.
struct Enabled {
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    SURFOBJ* surface = nullptr;
    Pdev* pdev = nullptr;
};
bool Enable(Enabled& out);
void Disable(Enabled& e);

} // namespace recording_driver
} // namespace platform_testing
