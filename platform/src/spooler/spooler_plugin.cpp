// The spooler's side of the printer interface: it loads a queue's plug-in
// library once per process and calls its exports where Windows does.
#include <map>
#include <mutex>
#include <optional>

#include "platform/libraries.h"
#include "platform/machine.h"
#include "platform/printer_interface.h"
#include "platform/text.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"

namespace platform::spooler::plugin {

namespace {

std::mutex mutex;
std::map<std::u16string, HMODULE> loaded; // by folded Windows path

// `driver`: as in ConfigFileOf.
HMODULE LoadPlugin(const std::u16string& printer, const std::u16string* driver) {
    static int hook = AddMachineResetHook([] {
        std::map<std::u16string, HMODULE> old;
        {
            std::lock_guard lock(mutex);
            old.swap(loaded);
        }
        // The old machine's plug-ins are freed rather than kept mapped: every
        // library kept loaded makes the loader's later work dearer. Outside
        // the lock: a detach call may reach the spooler.
        for (auto& [path, module] : old)
            FreeLibrary(module);
    });
    (void)hook;
    std::u16string path = ConfigFileOf(printer, driver);
    if (path.empty())
        return nullptr;
    std::lock_guard lock(mutex);
    auto key = FoldCase(path);
    if (auto it = loaded.find(key); it != loaded.end())
        return it->second;
    HMODULE module = LoadLibraryW(path.c_str());
    if (module)
        loaded[key] = module;
    return module;
}

// Depth guard: a plug-in asked for a default device mode may read the
// queue's settings, which asks for the default device mode again.
thread_local int defaultDepth = 0;

// The printer event the spooler runs on this thread.
thread_local EventKept* runningEvent = nullptr;

// Reads of printer data on this thread, counted: a driver's default that
// read none does not follow writes of printer data.
thread_local unsigned printerDataReads = 0;

// Whether the machine went from `before` to `after` through one write of
// this thread and the read after it, and nothing else. A write inside this
// thread's batch moves only this process's epoch (the open batch holds the
// machine's write lock, and its commit would move the epoch too); a write
// alone also counts once on the shared counter, and the first read after it
// moves the epoch once more. Any other change moves one of them further.
bool OnlyOneOwnWrite(const machine_db::StateStamp& before, const machine_db::StateStamp& after) {
    if (!before.valid || !after.valid)
        return false;
    return (after.shared == before.shared && after.epoch == before.epoch + 1) ||
           (after.shared == before.shared + 1 && after.epoch == before.epoch + 2);
}

// Marks a call of the spooler into a queue's plug-in for its length.
class EventScope {
  public:
    explicit EventScope(const std::u16string& printer) : outer_(runningEvent) {
        own_.printer = printer;
        runningEvent = &own_;
    }
    ~EventScope() { runningEvent = outer_; }
    EventKept& kept() { return own_; }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

  private:
    EventKept own_;
    EventKept* outer_;
};

bool AskDriverDefault(const std::u16string& printer, std::vector<BYTE>& devmode) {
    auto convert = ExportAs<PFN_DrvConvertDevMode>(printer, "DrvConvertDevMode");
    if (!convert)
        return false;
    ++defaultDepth;
    std::u16string name = printer;
    LONG size = 0;
    convert(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
    bool ok = false;
    if (size >= static_cast<LONG>(offsetof(DEVMODEW, dmOrientation)) && size <= 0x10000) {
        std::vector<BYTE> buffer(static_cast<std::size_t>(size) + sizeof(DEVMODEW));
        LONG given = size;
        if (convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(buffer.data()), &given,
                    CDM_DRIVER_DEFAULT)) {
            devmode = CopyDevMode(reinterpret_cast<const DEVMODEW*>(buffer.data()));
            ok = !devmode.empty() && devmode.size() <= static_cast<std::size_t>(size);
        }
    }
    --defaultDepth;
    return ok;
}

} // namespace

FARPROC Export(const std::u16string& printer, const char* name) {
    // Finding the library reads the queue's and its driver's records: the
    // queue's event looks it up once while nothing changes.
    EventKept* event = RunningEvent(printer);
    std::optional<HMODULE> module;
    if (event)
        module = event->library.Get();
    if (!module) {
        const machine_db::StateStamp stamp =
            event ? machine_db::CurrentStateStamp() : machine_db::StateStamp{};
        // The event's record of the queue, when it keeps one, names the driver.
        const std::optional<KeptQueue> queue = event ? event->queue.Get() : std::nullopt;
        module = LoadPlugin(printer, queue ? &queue->record.driver : nullptr);
        if (event && *module)
            event->library.Set(stamp, *module);
    }
    return *module ? GetProcAddress(*module, name) : nullptr;
}

EventKept* RunningEvent(const std::u16string& printer) {
    if (!runningEvent || !EqualsNoCase(runningEvent->printer, printer))
        return nullptr;
    return runningEvent;
}

bool DriverDefaultDevMode(const std::u16string& printer, std::vector<BYTE>& devmode) {
    if (defaultDepth > 0)
        return false;
    EventKept* event = RunningEvent(printer);
    if (event)
        if (auto kept = event->driverDefault.Get()) {
            devmode = std::move(kept->devmode);
            return !devmode.empty();
        }
    const machine_db::StateStamp stamp = machine_db::CurrentStateStamp();
    const unsigned readsBefore = printerDataReads;
    bool ok = AskDriverDefault(printer, devmode);
    if (!ok)
        devmode.clear();
    if (event)
        event->driverDefault.Set(stamp, DriverDefault{devmode, printerDataReads != readsBefore});
    return ok;
}

void NotePrinterDataRead() {
    ++printerDataReads;
}

PrinterDataWrite::PrinterDataWrite(const std::u16string& printer) : event_(RunningEvent(printer)) {
    if (!event_)
        return;
    before_ = machine_db::CurrentStateStamp();
    driverDefault_ = event_->driverDefault.Get();
    if (driverDefault_ && driverDefault_->readPrinterData)
        driverDefault_.reset();
    queue_ = event_->queue.Get();
    library_ = event_->library.Get();
    // Each answer was current when `before_` was taken only if nothing moved meanwhile.
    if (!(machine_db::CurrentStateStamp() == before_))
        event_ = nullptr;
}

void PrinterDataWrite::Written() {
    if (!event_ || !(driverDefault_ || queue_ || library_))
        return;
    // Outside a batch the first read after a write moves the mark (it drops
    // what was kept from before): moved here, so that the mark stays.
    machine_db::Transact(machine_db::Access::Read,
                         [](machine_db::Connection&) { return DWORD{ERROR_SUCCESS}; });
    const machine_db::StateStamp after = machine_db::CurrentStateStamp();
    if (!OnlyOneOwnWrite(before_, after))
        return;
    if (driverDefault_)
        event_->driverDefault.Set(after, std::move(*driverDefault_));
    if (queue_)
        event_->queue.Set(after, std::move(*queue_));
    if (library_)
        event_->library.Set(after, *library_);
}

bool PrinterEvent(const std::u16string& printer, INT event, const KeptQueue* stored,
                  const machine_db::StateStamp& stamp) {
    EventScope scope(printer);
    if (stored)
        scope.kept().queue.Set(stamp, *stored);
    auto call = ExportAs<PFN_DrvPrinterEvent>(printer, "DrvPrinterEvent");
    if (!call)
        return false;
    std::u16string name = printer;
    return call(name.data(), event, 0, 0) != FALSE;
}

void UpgradePrinters(const std::u16string& driver, const std::u16string& oldDriverDirectory) {
    for (const auto& printer : PrinterNames()) {
        PrinterRecord r;
        if (!LoadPrinter(printer, r) || !EqualsNoCase(r.driver, driver))
            continue;
        auto call = ExportAs<PFN_DrvUpgradePrinter>(printer, "DrvUpgradePrinter");
        if (!call)
            continue;
        std::u16string name = printer, folder = oldDriverDirectory;
        DRIVER_UPGRADE_INFO_1 info{name.data(), folder.data()};
        call(1, reinterpret_cast<LPBYTE>(&info));
    }
}

bool QueryPrint(HANDLE printer, const std::vector<BYTE>& devmode, std::u16string& message) {
    auto handle = LookupPrinterHandle(printer);
    if (!handle)
        return true;
    auto call = ExportAs<PFN_DevQueryPrintEx>(handle->name, "DevQueryPrintEx");
    if (!call)
        return true;
    std::vector<BYTE> copy = devmode;
    WCHAR text[256] = {};
    DEVQUERYPRINT_INFO info{};
    info.cbSize = sizeof info;
    info.Level = 1;
    info.hPrinter = printer;
    info.pDevMode = copy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(copy.data());
    info.pszErrorStr = text;
    info.cchErrorStr = 256;
    if (call(&info))
        return true;
    message = FromWide(text, 255);
    return false;
}

} // namespace platform::spooler::plugin
