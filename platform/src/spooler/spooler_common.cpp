// Handle table, names, places and the size protocol shared by the spooler's
// API families.
#include <map>
#include <mutex>
#include <optional>

#include "machine/machine_db.h"
#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/services.h"
#include "platform/text.h"
#include "services/service_store.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"

namespace platform::spooler {

namespace {

// Maps the opaque HANDLE values handed to callers to their shared records. mutex guards both the
// map and the counter.
struct HandleTable {
    std::mutex mutex;
    std::map<HANDLE, std::shared_ptr<PrinterHandle>> handles;
    // Handles step up by 4 from here, so the first one is 0x5104 and none is null.
    ULONG_PTR next = 0x5100;
};

HandleTable& Table() {
    // Created on first use and never destroyed, so the reset hook is registered only once and the
    // table outlives static destructors.
    static HandleTable* table = [] {
        auto* t = new HandleTable;
        // Handles of one machine mean nothing on another.
        AddMachineResetHook([t] {
            std::lock_guard lock(t->mutex);
            t->handles.clear();
        });
        return t;
    }();
    return *table;
}

} // namespace

HANDLE InsertPrinterHandle(std::shared_ptr<PrinterHandle> handle) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.next += 4;
    HANDLE h = reinterpret_cast<HANDLE>(t.next);
    t.handles[h] = std::move(handle);
    return h;
}

std::shared_ptr<PrinterHandle> LookupPrinterHandle(HANDLE handle) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle);
    return it == t.handles.end() ? nullptr : it->second;
}

// Removes the entry and returns its record, so a later lookup of the same value fails. A caller
// still holding the shared_ptr keeps the record alive.
std::shared_ptr<PrinterHandle> TakePrinterHandle(HANDLE handle) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle);
    if (it == t.handles.end())
        return nullptr;
    auto out = it->second;
    t.handles.erase(it);
    return out;
}

// Resolves a handle that must name a printer queue and grant every bit of needed. The order of
// checks sets the error: invalid handle first, then access denied, then a queue that is gone.
DWORD QueueHandle(HANDLE handle, std::shared_ptr<PrinterHandle>& out, ACCESS_MASK needed) {
    out = LookupPrinterHandle(handle);
    if (!out || out->kind != HandleKind::Printer)
        return ERROR_INVALID_HANDLE;
    if ((out->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // A queue deleted by another handle or process leaves its handles
    // dangling. The queue's running event holds its record while nothing
    // changed: it is there.
    if (plugin::EventKept* event = plugin::RunningEvent(out->name); event && event->queue.Get())
        return ERROR_SUCCESS;
    if (!PrinterExists(out->name))
        return ERROR_INVALID_PRINTER_NAME;
    return ERROR_SUCCESS;
}

// A null, empty or x64 name picks the x64 environment. Only these two names, compared without
// case, are known; any other gives ERROR_INVALID_ENVIRONMENT. folder is the per-environment
// subfolder of the driver and print processor directories.
DWORD ResolveEnvironment(LPCWSTR name, Environment& env) {
    std::u16string given = name ? FromWide(name) : std::u16string();
    if (given.empty() || EqualsNoCase(given, u"Windows x64")) {
        env = {u"Windows x64", u"x64"};
        return ERROR_SUCCESS;
    }
    if (EqualsNoCase(given, u"Windows NT x86")) {
        env = {u"Windows NT x86", u"W32X86"};
        return ERROR_SUCCESS;
    }
    return ERROR_INVALID_ENVIRONMENT;
}

// A null or empty name means this machine. Otherwise the name must be two backslashes followed by
// this computer's name, compared without case; computer HOST matches \\\\HOST.
bool IsLocalServer(LPCWSTR name) {
    std::u16string given = name ? FromWide(name) : std::u16string();
    if (given.empty())
        return true;
    return given.size() > 2 && given.compare(0, 2, u"\\\\") == 0 &&
           EqualsNoCase(given.substr(2), GetMachineSettings().computerName);
}

std::u16string PrinterKey(const std::u16string& printer) {
    return JoinKey(kPrintersKey, printer);
}
std::u16string DriversKey(const Environment& env) {
    return JoinKey(kEnvironmentsKey, env.name) + u"\\Drivers\\Version-3";
}
std::u16string DriverKey(const Environment& env, const std::u16string& driver) {
    return JoinKey(DriversKey(env), driver);
}
std::u16string PrintProcessorKey(const Environment& env, const std::u16string& processor) {
    return JoinKey(kEnvironmentsKey, env.name) + u"\\Print Processors\\" + processor;
}
std::u16string MonitorKey(const std::u16string& monitor) {
    return JoinKey(kMonitorsKey, monitor);
}

std::u16string DriverDirectory(const Environment& env) {
    return u"C:\\Windows\\System32\\spool\\drivers\\" + env.folder;
}
std::u16string PrintProcessorDirectory(const Environment& env) {
    return u"C:\\Windows\\System32\\spool\\prtprocs\\" + env.folder;
}
std::u16string SpoolDirectory() {
    return u"C:\\Windows\\System32\\spool\\PRINTERS";
}

bool OpenPrinterKey(const std::u16string& name, RegKey& key) {
    // Names with separators would reach other keys.
    if (name.empty() || name.find(u'\\') != std::u16string::npos)
        return false;
    return RegKey::Open(PrinterKey(name), key);
}

bool PrinterExists(const std::u16string& name) {
    RegKey key;
    return OpenPrinterKey(name, key);
}

// stored takes the key's Name value, or the name asked for when that value is absent.
bool FindStoredPrinterName(const std::u16string& name, std::u16string& stored) {
    RegKey key;
    if (!OpenPrinterKey(name, key))
        return false;
    stored = key.StringOr(u"Name", name);
    return true;
}

// Unlike FindStoredPrinterName, this skips OpenPrinterKey's name checks, and it returns the name
// unchanged when no key opens.
std::u16string StoredPrinterName(const std::u16string& name) {
    RegKey key;
    if (!RegKey::Open(PrinterKey(name), key))
        return name;
    return key.StringOr(u"Name", name);
}

// Each subkey is listed by its stored display name; a missing printers key gives an empty list.
std::vector<std::u16string> PrinterNames() {
    RegKey key;
    std::vector<std::u16string> names;
    if (RegKey::Open(kPrintersKey, key))
        for (const auto& sub : key.SubKeys())
            names.push_back(StoredPrinterName(sub));
    return names;
}

// ---- size protocol ----------------------------------------------------

BYTE* RecordPacker::Take(std::size_t bytes) {
    // Device modes and names stay 8-byte aligned, as the records' pointers expect.
    used_ = (used_ + 7) & ~std::size_t(7);
    // In the measuring pass buffer_ is null, so only used_ grows. Traced: used_ 13 rounds to 16,
    // and a 10-byte take then leaves it at 26.
    BYTE* at = buffer_ ? buffer_ + used_ : nullptr;
    used_ += bytes;
    return at;
}

LPWSTR RecordPacker::Str(const std::u16string& text) {
    // Counts the text plus its terminator, (size+1)*2 bytes, even in the measuring pass, where it
    // then returns null.
    BYTE* at = Take((text.size() + 1) * 2);
    if (!at)
        return nullptr;
    std::memcpy(at, text.c_str(), (text.size() + 1) * 2);
    return reinterpret_cast<LPWSTR>(at);
}

// Each name gets a zero after it, and Str's terminator closes the list: {"a","b"} packs as
// a\0b\0\0.
LPWSTR RecordPacker::MultiStr(const std::vector<std::u16string>& texts) {
    std::u16string all;
    for (const auto& t : texts) {
        all += t;
        all += u'\0';
    }
    return Str(all); // Str adds the final empty name's terminator
}

// An empty device mode takes no space and gives null in both passes.
LPDEVMODEW RecordPacker::DevMode(const std::vector<BYTE>& devmode) {
    if (devmode.empty())
        return nullptr;
    BYTE* at = Take(devmode.size());
    if (!at)
        return nullptr;
    std::memcpy(at, devmode.data(), devmode.size());
    return reinterpret_cast<LPDEVMODEW>(at);
}

// Runs fill twice. The first run uses a null-buffer packer and only learns the total size; the
// second, if cbBuf can hold it, packs into the zeroed caller buffer. fill must lay out the same
// records both times, since the reported size comes from the first run.
DWORD PackInto(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, std::size_t fixedSize,
               const std::function<DWORD(RecordPacker&)>& fill) {
    if (!pcbNeeded)
        return RPC_X_NULL_REF_POINTER_VALUE;
    if (!buffer && cbBuf != 0)
        return ERROR_INVALID_USER_BUFFER;
    RecordPacker measure(nullptr, fixedSize);
    if (DWORD rc = fill(measure); rc != ERROR_SUCCESS)
        return rc;
    if (measure.size() > 0xFFFFFFFFu)
        return ERROR_NOT_ENOUGH_MEMORY;
    *pcbNeeded = static_cast<DWORD>(measure.size());
    // pcbNeeded is already set, so on ERROR_INSUFFICIENT_BUFFER the caller learns the size to
    // retry with.
    if (cbBuf < measure.size())
        return ERROR_INSUFFICIENT_BUFFER;
    if (measure.size() == 0)
        return ERROR_SUCCESS;
    // Zeroing first leaves padding and unset fields zero in the returned records.
    std::memset(buffer, 0, measure.size());
    RecordPacker pack(buffer, fixedSize);
    return fill(pack);
}

// ---- small helpers ----------------------------------------------------

std::u16string FromWide(LPCWSTR text, std::size_t max) {
    // A null text gives an empty string; otherwise the length comes from WideLength, bounded by
    // max.
    if (!text)
        return {};
    return std::u16string(text, WideLength(text, max));
}

std::vector<BYTE> CopyDevMode(const DEVMODEW* devmode) {
    if (!devmode)
        return {};
    // The smallest public part a caller may give ends with dmFields.
    if (devmode->dmSize < offsetof(DEVMODEW, dmOrientation) || devmode->dmSize > sizeof(DEVMODEW))
        return {};
    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    // The copy covers the public part, dmSize, plus the driver's private bytes that follow it,
    // dmDriverExtra.
    return std::vector<BYTE>(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
}

namespace {
// Guards nest (a call's Change inside its own Guard); the service is asked
// once per call, by the outermost.
thread_local int guardDepth = 0;

// The service's stored state decides, and it stays while the machine's
// database does: one read serves the calls until anything is written. A
// pending transition moves on with time, so it is asked each time.
DWORD ServiceDown() {
    static auto& kept = *new machine_db::StampedAnswer<DWORD>;
    std::optional<DWORD> state = kept.Get();
    if (!state) {
        const machine_db::StateStamp stamp = machine_db::CurrentStateStamp();
        state = services::StoredState(kSpoolerService);
        // Pending states are never kept, so each call asks SpoolerReachable again.
        if (*state == SERVICE_START_PENDING || *state == SERVICE_STOP_PENDING)
            return SpoolerReachable();
        kept.Set(stamp, *state);
    }
    // A stored state of 0 passes along with SERVICE_RUNNING; any other state gives
    // RPC_S_SERVER_UNAVAILABLE.
    return *state == 0 || *state == SERVICE_RUNNING ? ERROR_SUCCESS : RPC_S_SERVER_UNAVAILABLE;
}
} // namespace

// Runs one API call's work and turns exceptions into codes: an allocation failure becomes
// ERROR_NOT_ENOUGH_MEMORY and anything else ERROR_INVALID_PARAMETER. Depth keeps guardDepth right
// on every exit, throws included.
DWORD Guard(const std::function<DWORD()>& work) noexcept {
    struct Depth {
        Depth() { ++guardDepth; }
        ~Depth() { --guardDepth; }
    } depth;
    try {
        // A stopped spooler service answers no call.
        if (guardDepth == 1)
            if (DWORD down = ServiceDown())
                return down;
        return work();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INVALID_PARAMETER;
    }
}

// Runs work as a write. It goes through Guard, after EnsureSpoolerState, inside one write
// transaction, and work's code is the result.
DWORD Change(const std::function<DWORD()>& work) {
    return Guard([&] {
        EnsureSpoolerState();
        return machine_db::Transact(machine_db::Access::Write,
                                    [&](machine_db::Connection&) { return work(); });
    });
}

} // namespace platform::spooler
