// Loading a package monitor's library and forwarding Xcv calls to it.
#include "spooler_monitor_library.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/machine.h"

#include "platform/text.h"
#include "spooler_internal.h"

#ifndef ERROR_INVALID_PRINT_MONITOR
#define ERROR_INVALID_PRINT_MONITOR 3015L
#endif

namespace platform::spooler {

namespace {

template <class F> F ExportOf(HMODULE module, const char* name) {
    // Through void(*)(): the one function-pointer cast the compiler takes without a warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A loaded monitor library with its Xcv calls, looked up once: a loaded
// library's exports stay where they are.
struct KeptMonitor {
    std::shared_ptr<const LibraryReference> library;
    PFN_XcvOpenPort open = nullptr;
    PFN_XcvDataPort data = nullptr;
    PFN_XcvClosePort close = nullptr;
};

// The spooler keeps a monitor's library loaded once it has loaded it, as
// Windows' spooler does, instead of loading and unloading it around every
// Xcv handle (which cost more than the rest of adding a port); later handles
// use the kept library without looking for its file again, as a loaded
// library's file stays in place. When the process moves to another machine
// the old machine's spooler is gone: its libraries are freed once no open
// Xcv handle uses them any more.
struct KeptLibraries {
    std::mutex lock;
    std::map<std::u16string, KeptMonitor> modules; // by folded Windows path
};

KeptLibraries& Kept() {
    static KeptLibraries& kept = *new KeptLibraries;
    static int hook = AddMachineResetHook([] {
        std::map<std::u16string, KeptMonitor> old;
        {
            std::lock_guard g(kept.lock);
            old.swap(kept.modules);
        }
        // Freed here, outside the lock: a library's detach call may reach the spooler.
    });
    (void)hook;
    return kept;
}

// The kept library, or nothing.
std::optional<KeptMonitor> KeptLibrary(const std::u16string& path) {
    auto& kept = Kept();
    std::lock_guard g(kept.lock);
    auto it = kept.modules.find(FoldCase(path));
    if (it == kept.modules.end())
        return std::nullopt;
    return it->second;
}

// Loads the library and keeps it; nothing with the last error when it cannot load.
std::optional<KeptMonitor> LoadAndKeep(const std::u16string& path) {
    // Outside the lock: loading runs the library's entry point.
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module)
        return std::nullopt;
    KeptMonitor loaded{
        std::make_shared<const LibraryReference>(module), ExportOf<PFN_XcvOpenPort>(module, "XcvOpenPort"),
        ExportOf<PFN_XcvDataPort>(module, "XcvDataPort"), ExportOf<PFN_XcvClosePort>(module, "XcvClosePort")};
    auto& kept = Kept();
    std::lock_guard g(kept.lock);
    // Another thread kept it meanwhile: one reference is enough, and ours goes with `loaded`.
    return kept.modules.emplace(FoldCase(path), std::move(loaded)).first->second;
}

} // namespace

bool IsBuiltInMonitor(const std::u16string& monitor) {
    return EqualsNoCase(monitor, kLocalMonitor) || EqualsNoCase(monitor, kTcpMonitor) ||
           EqualsNoCase(monitor, kUsbMonitor);
}

DWORD MonitorXcv::Open(const std::u16string& monitor, const std::u16string& object, ACCESS_MASK access,
                       std::shared_ptr<MonitorXcv>& out, const RegKey* monitorKey) {
    RegKey own;
    if (!monitorKey) {
        if (!RegKey::Open(MonitorKey(monitor), own))
            return ERROR_INVALID_PRINTER_NAME;
        monitorKey = &own;
    }
    // The value is the machine's to read, but anyone may have written it.
    std::u16string dll = monitorKey->StringOr(u"Driver");
    if (dll.empty() || dll.find_first_of(u"\\/:") != std::u16string::npos)
        return ERROR_INVALID_PRINT_MONITOR;
    // Monitors load from System32, as Windows loads them.
    std::u16string path = u"C:\\Windows\\System32\\" + dll;
    std::shared_ptr<MonitorXcv> xcv(new MonitorXcv);
    std::optional<KeptMonitor> library = KeptLibrary(path);
    if (!library && !(library = LoadAndKeep(path)))
        return GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_MOD_NOT_FOUND);
    auto open = library->open;
    xcv->data_ = library->data;
    xcv->close_ = library->close;
    if (!open || !xcv->data_ || !xcv->close_)
        return ERROR_INVALID_PRINT_MONITOR;
    std::u16string name = object;
    SetLastError(ERROR_SUCCESS);
    HANDLE handle = nullptr;
    if (!open(name.c_str(), access, &handle) || !handle) {
        DWORD error = GetLastError();
        return error ? error : static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME);
    }
    xcv->xcv_ = handle;
    xcv->library_ = std::move(library->library);
    out = std::move(xcv);
    return ERROR_SUCCESS;
}

MonitorXcv::~MonitorXcv() {
    if (xcv_)
        close_(xcv_);
}

DWORD MonitorXcv::Data(const std::u16string& command, PBYTE input, DWORD inputSize, PBYTE output,
                       DWORD outputSize, DWORD& needed) {
    std::u16string name = command;
    return data_(xcv_, name.c_str(), input, inputSize, output, outputSize, &needed);
}

} // namespace platform::spooler
