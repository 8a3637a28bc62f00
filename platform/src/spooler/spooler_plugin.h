// The spooler's calls into a queue's printer interface library (the
// driver's configuration file), where Windows makes them.
#pragma once

#include <string>
#include <vector>

#include "platform/libraries.h"
#include "platform/win_types.h"

namespace platform::spooler::plugin {

// An export of a queue's plug-in, loaded on first use; null when missing.
FARPROC Export(const std::u16string& printer, const char* name);
template <class F> F ExportAs(const std::u16string& printer, const char* name) {
    // Through void(*)(): the one function-pointer cast the compiler takes without a warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Export(printer, name)));
}

// The driver's default device mode for a queue (DrvConvertDevMode with
// CDM_DRIVER_DEFAULT); false when the library or the export is missing or fails.
// During a printer event for the queue, one answer serves while the
// machine's database stays unchanged.
bool DriverDefaultDevMode(const std::u16string& printer, std::vector<BYTE>& devmode);
// DrvPrinterEvent for a queue; false when not reached or the library refused.
bool PrinterEvent(const std::u16string& printer, INT event);
// DrvUpgradePrinter for every queue of a driver that was installed again.
void UpgradePrinters(const std::u16string& driver, const std::u16string& oldDriverDirectory);
// DevQueryPrintEx for a finished job; false with `message` when the job cannot print.
bool QueryPrint(HANDLE printer, const std::vector<BYTE>& devmode, std::u16string& message);

} // namespace platform::spooler::plugin
