// The rendering driver behind a printer device context: the loaded driver,
// its enabled device, the queue's printer interface library and the
// document under way.
#pragma once

#include <string>
#include <vector>

#include "gdi_internal.h"
#include "platform/document_events.h"
#include "platform/win_errors.h"

namespace platform::gdi {

// One enabled device of a driver: its device record and device surface.
struct EnabledDevice {
    HDEV hdev = nullptr;
    DHPDEV dhpdev = nullptr;
    HSURF hsurf = nullptr;
    SURFOBJ* surface = nullptr;
    GDIINFO info{};
    DEVINFO devinfo{};
    bool banded = false;

    template <class F> F Fn(ULONG index) const { return FromPfn<F>(engine::DeviceFunction(hdev, index)); }
};

// A drawing call kept for the bands of a page, with the DC state it ran in.
struct KeptCall {
    DcState state;
    std::function<BOOL(HDC)> call;
};

struct PrinterDevice {
    HANDLE printer = nullptr; // the queue, opened for this DC; the driver's hDriver
    std::u16string queue, port;
    HMODULE driverModule = nullptr;
    DRVENABLEDATA driver{};
    HMODULE pluginModule = nullptr;
    PFN_DrvDocumentEvent documentEvent = nullptr;
    bool filtered = false; // the library named the events it wants
    std::vector<DWORD> wantedEvents;
    std::vector<BYTE> devmode; // empty: the driver's own default
    EnabledDevice device;

    bool inDocument = false;
    bool inPage = false;
    DWORD jobId = 0;

    // Banded devices: the page's calls, and the page-sized stand-in surface
    // the DC draws on (to nothing) while they are kept.
    std::vector<KeptCall> kept;
    HSURF standIn = nullptr;
    bool replaying = false;

    ~PrinterDevice();
};

// ---- Driver (gdi_printer_driver.cpp) ------------------------------------------

// DrvEnablePDEV and DrvCompletePDEV with the device's device mode.
bool EnablePdev(PrinterDevice& p, EnabledDevice& d);
bool EnableSurface(EnabledDevice& d);
// DrvDisableSurface, DrvDisablePDEV and the engine's device.
void DisableDevice(EnabledDevice& d);
// Points the DC at the device: surface, hooks, palette and capabilities.
void UseDevice(DeviceContext& dc);
// A device mode as GDI keeps it: its public and private bytes, padded to a
// whole public part; empty when the record is unusable.
std::vector<BYTE> CopyDevmode(const DEVMODEW* dm);

// ---- Document events (gdi_document_events.cpp) ---------------------------------

// Loads the queue's printer interface library and asks which events it wants.
void LoadPlugin(PrinterDevice& p, const std::u16string& configFile);
// DrvDocumentEvent of the library; DOCUMENTEVENT_UNSUPPORTED when there is
// none or it does not want the event.
int DocumentEvent(PrinterDevice& p, HDC hdc, int event, ULONG cbIn, PVOID in, ULONG cbOut = 0, PVOID out = nullptr);

// ---- Bands (gdi_printer_bands.cpp) ---------------------------------------------

// A banded device's DC draws on a stand-in surface; false when none can be made.
bool UseStandIn(DeviceContext& dc);
void DropStandIn(PrinterDevice& p);
// Plays the kept calls once per band between DrvStartBanding and the last DrvNextBand.
bool PlayBands(HDC hdc, DeviceContext& dc);

} // namespace platform::gdi
