// GDI's side of a device context for the driver tests: the driver enabled on
// an engine device as GDI does it (DrvEnableDriver, DrvEnablePDEV,
// DrvCompletePDEV, DrvEnableSurface), and disabled again.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "platform/engine.h"

namespace gdistandin {

struct DeviceContext {
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    SURFOBJ* surface = nullptr;
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};

    PDEV* pdev() const { return reinterpret_cast<PDEV*>(dhpdev); }
    ULONG Pixel(LONG x, LONG y) const {
        SURFOBJ* page = pdev()->psoBitmap;
        return static_cast<const BYTE*>(page->pvScan0)[y * page->lDelta + x];
    }
};

// `devmode` empty: no device mode. False when a step failed (what was made is
// undone by Disable).
bool Enable(DeviceContext& dc, const std::vector<std::uint8_t>& devmode, HANDLE printer = nullptr);
void Disable(DeviceContext& dc);

// The entry point GDI found in the table for `index`.
template <class F> F Entry(const DeviceContext& dc, ULONG index) {
    return FromPfn<F>(platform::engine::DeviceFunction(dc.hdev, index));
}

} // namespace gdistandin
