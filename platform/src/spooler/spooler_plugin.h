// The spooler's calls into a queue's printer interface library (the
// driver's configuration file), where Windows makes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/machine_db.h"
#include "platform/libraries.h"
#include "platform/win_types.h"
#include "spooler_internal.h"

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

// The driver's default device mode as an event keeps it.
struct DriverDefault {
    std::vector<BYTE> devmode;    // empty when the driver gave none
    bool readPrinterData = false; // the driver read some queue's printer data for it
};

// What the spooler keeps of a queue while its printer event runs on this
// thread: the plug-in reads the queue's record and the driver's default
// again and again, each read of the default calling into the plug-in's
// library. Each answer serves while the machine's database stays as it was
// when the answer was read, or was changed only by the event's own writes
// of printer data that the answer does not follow (PrinterDataWrite).
struct EventKept {
    std::u16string printer; // as the event was run for
    machine_db::StampedAnswer<DriverDefault> driverDefault;
    machine_db::StampedAnswer<KeptQueue> queue;
    machine_db::StampedAnswer<HMODULE> library; // the queue's plug-in library, never null
};
// The answers kept by the printer event running on this thread when it is
// for `printer`; null otherwise.
EventKept* RunningEvent(const std::u16string& printer);
// Marks a read of printer data, for the driver's default asked meanwhile.
void NotePrinterDataRead();

// One write of a queue's printer data: a setup event writes some before it
// reads its queue again, and the queue's record, its library and a driver
// default asked without reading printer data do not follow them. Made before
// the write, it takes what the queue's running event keeps; Written(), after
// the write succeeded, keeps that under the state the write left, when that
// write was the only change of the machine meanwhile.
class PrinterDataWrite {
  public:
    explicit PrinterDataWrite(const std::u16string& printer);
    void Written();

  private:
    EventKept* event_;
    machine_db::StateStamp before_;
    std::optional<DriverDefault> driverDefault_;
    std::optional<KeptQueue> queue_;
    std::optional<HMODULE> library_;
};

// DrvPrinterEvent for a queue; false when not reached or the library refused.
// `stored`, when given, is the queue as the caller has just written it, with
// the stamp taken after the write: the event's first read starts from it
// instead of reading the record back.
bool PrinterEvent(const std::u16string& printer, INT event, const KeptQueue* stored = nullptr,
                  const machine_db::StateStamp& stamp = {});
// DrvUpgradePrinter for every queue of a driver that was installed again.
void UpgradePrinters(const std::u16string& driver, const std::u16string& oldDriverDirectory);
// DevQueryPrintEx for a finished job; false with `message` when the job cannot print.
bool QueryPrint(HANDLE printer, const std::vector<BYTE>& devmode, std::u16string& message);

} // namespace platform::spooler::plugin
