#include "gdi_standin.h"

using namespace platform::engine;

namespace gdistandin {

bool Enable(DeviceContext& dc, const std::vector<std::uint8_t>& devmode, HANDLE printer) {
    DRVENABLEDATA ded{};
    if (!DrvEnableDriver(kDdiDriverVersion, sizeof ded, &ded)) {
        return false;
    }
    dc.hdev = CreateDevice(ded);
    auto* pdm = devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(const_cast<std::uint8_t*>(devmode.data()));
    dc.dhpdev = Entry<PFN_DrvEnablePDEV>(dc, INDEX_DrvEnablePDEV)(
        pdm, nullptr, 0, nullptr, sizeof dc.gdiInfo, reinterpret_cast<ULONG*>(&dc.gdiInfo), sizeof dc.devInfo,
        &dc.devInfo, dc.hdev, nullptr, printer);
    if (!dc.dhpdev) {
        return false;
    }
    SetDevicePdev(dc.hdev, dc.dhpdev);
    Entry<PFN_DrvCompletePDEV>(dc, INDEX_DrvCompletePDEV)(dc.dhpdev, dc.hdev);
    HSURF hs = Entry<PFN_DrvEnableSurface>(dc, INDEX_DrvEnableSurface)(dc.dhpdev);
    if (!hs) {
        return false;
    }
    SetSurfacePalette(hs, dc.devInfo.hpalDefault);
    dc.surface = EngLockSurface(hs);
    return dc.surface != nullptr;
}

void Disable(DeviceContext& dc) {
    if (!dc.hdev) {
        return;
    }
    if (dc.dhpdev) {
        Entry<PFN_DrvDisableSurface>(dc, INDEX_DrvDisableSurface)(dc.dhpdev);
        Entry<PFN_DrvDisablePDEV>(dc, INDEX_DrvDisablePDEV)(dc.dhpdev);
    }
    DeleteDevice(dc.hdev);
    DrvDisableDriver();
    dc = DeviceContext{};
}

} // namespace gdistandin
