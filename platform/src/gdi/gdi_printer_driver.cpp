// Printer device contexts: the queue's rendering driver loaded, enabled and
// disabled as GDI does it (CreateDCW, ResetDCW, DeleteDC).
#include <cstddef>
#include <cstring>
#include <utility>
#include <map>
#include <mutex>

#include "gdi_printer_internal.h"
#include "platform/gdi_testing.h"
#include "platform/libraries.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace platform::gdi {
namespace {

// A driver library is enabled once however many DCs use it, and disabled
// when the last of them is gone.
struct LoadedDriver {
    DRVENABLEDATA data{};
    int users = 0;
};
std::mutex g_driversLock;
std::map<HMODULE, LoadedDriver> g_drivers;

PFN FindFunction(const DRVENABLEDATA& d, ULONG index) {
    for (ULONG i = 0; i < d.c; ++i)
        if (d.pdrvfn[i].iFunc == index) return d.pdrvfn[i].pfn;
    return nullptr;
}

bool AcquireDriver(const std::u16string& path, HMODULE& module, DRVENABLEDATA& data) {
    module = LoadLibraryW(path.c_str());
    if (!module) return false;
    std::lock_guard g(g_driversLock);
    if (auto it = g_drivers.find(module); it != g_drivers.end()) {
        ++it->second.users;
        data = it->second.data;
        return true;
    }
    auto enable = reinterpret_cast<PFN_DrvEnableDriver>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "DrvEnableDriver")));
    DRVENABLEDATA d{};
    bool ok = false;
    if (!enable) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    } else if (!enable(DDI_DRIVER_VERSION_NT5, sizeof d, &d)) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_BAD_DRIVER_LEVEL);
    } else if (!d.pdrvfn || d.c > INDEX_LAST * 4) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
    } else {
        // What every printer driver must give GDI.
        ok = true;
        for (ULONG index : {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
                            INDEX_DrvDisableSurface, INDEX_DrvStartDoc, INDEX_DrvEndDoc, INDEX_DrvStartPage,
                            INDEX_DrvSendPage})
            ok = ok && FindFunction(d, index);
        if (!ok) {
            if (PFN disable = FindFunction(d, INDEX_DrvDisableDriver)) FromPfn<PFN_DrvDisableDriver>(disable)();
            SetLastError(ERROR_PROC_NOT_FOUND);
        }
    }
    if (!ok) {
        FreeLibrary(module);
        module = nullptr;
        return false;
    }
    g_drivers[module] = {d, 1};
    data = d;
    return true;
}

void ReleaseDriver(HMODULE module) {
    if (!module) return;
    {
        std::lock_guard g(g_driversLock);
        auto it = g_drivers.find(module);
        if (it != g_drivers.end() && --it->second.users == 0) {
            if (PFN disable = FindFunction(it->second.data, INDEX_DrvDisableDriver))
                FromPfn<PFN_DrvDisableDriver>(disable)();
            g_drivers.erase(it);
        }
    }
    FreeLibrary(module);
}

bool SameText(LPCWSTR a, const char16_t* b) { return a && EqualsNoCase(a, b); }

// Reads a spooler record of `level` into `buffer` with the two-call protocol.
template <class Get> bool ReadRecord(std::vector<BYTE>& buffer, Get get) {
    DWORD needed = 0;
    get(nullptr, 0, &needed);
    if (!needed) return false;
    buffer.assign(needed, 0);
    return get(buffer.data(), needed, &needed);
}

// Opens the queue and finds its port, default device mode and driver files.
bool OpenQueue(PrinterDevice& p, const std::u16string& queue, std::vector<BYTE>& devmode,
               std::u16string& driverPath, std::u16string& configFile) {
    PRINTER_DEFAULTSW defaults{nullptr, devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                               PRINTER_ACCESS_USE};
    if (!OpenPrinterW(queue.c_str(), &p.printer, &defaults)) {
        p.printer = nullptr;
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    p.queue = queue;
    std::vector<BYTE> info, driver;
    if (!ReadRecord(info, [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(p.printer, 2, b, n, need); }) ||
        !ReadRecord(driver,
                    [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterDriverW(p.printer, nullptr, 2, b, n, need); }))
        return false;
    const auto* pi = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const auto* di = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
    if (pi->pPortName) p.port = pi->pPortName;
    if (devmode.empty()) devmode = CopyDevmode(pi->pDevMode);
    driverPath = di->pDriverPath ? di->pDriverPath : u"";
    configFile = di->pConfigFile ? di->pConfigFile : u"";
    return true;
}

} // namespace

std::vector<BYTE> CopyDevmode(const DEVMODEW* dm) {
    // The smallest public part a caller may give ends with dmFields.
    if (!dm || dm->dmSize < offsetof(DEVMODEW, dmOrientation) || dm->dmSize > sizeof(DEVMODEW)) return {};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
    std::vector<BYTE> copy(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
    // A driver may read every public field of a shorter record.
    if (copy.size() < sizeof(DEVMODEW)) copy.resize(sizeof(DEVMODEW), 0);
    return copy;
}

bool EnablePdev(PrinterDevice& p, EnabledDevice& d) {
    d.hdev = engine::CreateDevice(p.driver);
    auto enable = d.Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    HSURF patterns[HS_DDI_MAX] = {};
    std::u16string port = p.port, name = p.queue;
    DEVMODEW* dm = p.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(p.devmode.data());
    SetLastError(ERROR_SUCCESS);
    d.dhpdev = enable(dm, port.data(), HS_DDI_MAX, patterns, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&d.info),
                      sizeof(DEVINFO), &d.devinfo, d.hdev, name.data(), p.printer);
    if (!d.dhpdev) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        engine::DeleteDevice(d.hdev);
        d = EnabledDevice{};
        return false;
    }
    engine::SetDevicePdev(d.hdev, d.dhpdev);
    d.Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(d.dhpdev, d.hdev);
    return true;
}

bool EnableSurface(EnabledDevice& d) {
    d.hsurf = d.Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(d.dhpdev);
    d.surface = d.hsurf ? EngLockSurface(d.hsurf) : nullptr;
    if (!d.surface) {
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        d.hsurf = nullptr;
        return false;
    }
    d.banded = engine::IsBandingSurface(d.hsurf);
    // The device's palette gives the surface's pixels their colours.
    if (!engine::SurfacePalette(d.surface) && d.devinfo.hpalDefault)
        engine::SetSurfacePalette(d.hsurf, d.devinfo.hpalDefault);
    return true;
}

void DisableDevice(EnabledDevice& d) {
    if (!d.hdev) return;
    if (d.surface) EngUnlockSurface(d.surface);
    if (d.hsurf) d.Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(d.dhpdev);
    if (d.dhpdev) d.Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d.dhpdev);
    engine::DeleteDevice(d.hdev);
    d = EnabledDevice{};
}

void UseDevice(DeviceContext& dc) {
    EnabledDevice& d = dc.printer->device;
    dc.surface = d.surface;
    dc.hooks = engine::HooksForSurface(d.surface);
    dc.palette = d.devinfo.hpalDefault;
    dc.info = d.info;
}

PrinterDevice::~PrinterDevice() {
    DropStandIn(*this);
    DisableDevice(device);
    ReleaseDriver(driverModule);
    if (pluginModule) FreeLibrary(pluginModule);
    if (printer) ClosePrinter(printer);
}

void ClosePrinterDC(HDC hdc, DeviceContext& dc) {
    // A document left open is cancelled, not half-printed.
    if (dc.printer->inDocument) AbortDoc(hdc);
    DocumentEvent(*dc.printer, hdc, DOCUMENTEVENT_DELETEDC, 0, nullptr);
    dc.printer.reset();
    dc.surface = nullptr;
    dc.hooks = engine::DrawHooks{};
}

} // namespace platform::gdi

using namespace platform::gdi;

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode) {
    LPCWSTR queue = device ? device : (driver && !SameText(driver, u"WINSPOOL") ? driver : nullptr);
    if (!queue || !*queue || SameText(queue, u"DISPLAY")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (devmode && CopyDevmode(devmode).empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_shared<PrinterDevice>();
    p->devmode = CopyDevmode(devmode);
    std::u16string driverPath, configFile;
    if (!OpenQueue(*p, queue, p->devmode, driverPath, configFile)) return nullptr;
    LoadPlugin(*p, configFile);

    // The interface library may hand GDI a device mode of its own.
    std::u16string driverName = u"WINSPOOL", deviceName = queue;
    DOCEVENT_CREATEDCPRE pre{driverName.data(), deviceName.data(),
                             p->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(p->devmode.data()), FALSE};
    DEVMODEW* replaced = nullptr;
    if (DocumentEvent(*p, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof replaced, &replaced) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (replaced)
        if (auto copy = CopyDevmode(replaced); !copy.empty()) p->devmode = std::move(copy);

    if (driverPath.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (!AcquireDriver(driverPath, p->driverModule, p->driver)) return nullptr;
    if (!EnablePdev(*p, p->device)) return nullptr;
    if (!EnableSurface(p->device)) return nullptr;

    auto dc = std::make_shared<DeviceContext>();
    dc->printer = p;
    dc->state.pen = Lookup<PenObject>(GetStockObject(BLACK_PEN));
    dc->state.brush = Lookup<BrushObject>(GetStockObject(WHITE_BRUSH));
    dc->state.font = Lookup<FontObject>(GetStockObject(SYSTEM_FONT));
    UseDevice(*dc);
    if (p->device.banded && !UseStandIn(*dc)) return nullptr;
    HDC hdc = static_cast<HDC>(InsertObject(dc));
    DocumentEvent(*p, hdc, DOCUMENTEVENT_CREATEDCPOST, sizeof replaced, &replaced);
    return hdc;
}

HDC ResetDCW(HDC hdc, const DEVMODEW* devmode) {
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    std::vector<BYTE> wanted = CopyDevmode(devmode);
    if (!dc->printer || wanted.empty() || dc->printer->inPage) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PrinterDevice& p = *dc->printer;
    DEVMODEW* given = reinterpret_cast<DEVMODEW*>(wanted.data());
    DEVMODEW* replaced = nullptr;
    if (DocumentEvent(p, hdc, DOCUMENTEVENT_RESETDCPRE, sizeof given, &given, sizeof replaced, &replaced) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (replaced)
        if (auto copy = CopyDevmode(replaced); !copy.empty()) wanted = std::move(copy);

    // The new device is whole before the old one hands over its job.
    std::vector<BYTE> old = std::exchange(p.devmode, std::move(wanted));
    EnabledDevice fresh;
    bool ok = EnablePdev(p, fresh) && EnableSurface(fresh);
    auto reset = p.device.Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    if (ok && reset && !reset(p.device.dhpdev, fresh.dhpdev)) ok = false;
    if (!ok) {
        DisableDevice(fresh);
        p.devmode = std::move(old);
        if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    DropStandIn(p);
    DisableDevice(p.device);
    p.device = fresh;
    UseDevice(*dc);
    if (p.device.banded) UseStandIn(*dc);
    DocumentEvent(p, hdc, DOCUMENTEVENT_RESETDCPOST, sizeof replaced, &replaced);
    return hdc;
}

bool platform::gdi_testing::SetPrinterDcAbort(HDC hdc, bool aborted) {
    auto dc = platform::gdi::LookupDC(hdc);
    if (!dc || !dc->printer) return false;
    platform::engine::SetDeviceAbort(dc->printer->device.hdev, aborted);
    return true;
}
