// The process-status calls (process ids, a process's main module and its
// name) over the machine's process table: only the machine's own processes
// are seen, so nothing can reach a host process that is not part of it.
#include <algorithm>

#include "process_internal.h"

namespace {

// Every process shows one module, its program, at the usual image base.
const HMODULE kMainModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x140000000ull));

// The program path behind a process handle (or the current-process pseudo handle).
bool ImageOf(HANDLE process, std::u16string& image) {
    bool self = false;
    auto p = platform::detail::ProcessFromHandle(process, self);
    if (self) {
        image = platform::CurrentProgramPath();
        return true;
    }
    if (!p || p->HasExited())
        return false;
    auto record = platform::detail::ReadProcessRecord(p->pid);
    if (!record || record->startTime != p->startTime)
        return false;
    image = record->image;
    return true;
}

} // namespace

BOOL EnumProcesses(DWORD* processIds, DWORD size, DWORD* bytesReturned) {
    if (!processIds || !bytesReturned) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    auto records = platform::detail::LiveProcessRecords();
    std::size_t n = std::min<std::size_t>(records.size(), size / sizeof(DWORD));
    for (std::size_t i = 0; i < n; ++i)
        processIds[i] = records[i].pid;
    *bytesReturned = static_cast<DWORD>(n * sizeof(DWORD));
    return TRUE;
}

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD size, LPDWORD needed) {
    std::u16string image;
    if (!needed) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    if (!ImageOf(process, image)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *needed = sizeof(HMODULE);
    if (modules && size >= sizeof(HMODULE))
        modules[0] = kMainModule;
    return TRUE;
}

DWORD GetModuleBaseNameW(HANDLE process, HMODULE module, LPWSTR baseName, DWORD size) {
    std::u16string image;
    if (!ImageOf(process, image)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (module && module != kMainModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!baseName || size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name = image.substr(image.find_last_of(u"\\/") == std::u16string::npos
                                           ? 0
                                           : image.find_last_of(u"\\/") + 1);
    // A short buffer takes what fits, terminated; the count excludes the terminator.
    std::size_t n = std::min<std::size_t>(name.size(), size - 1);
    std::copy_n(name.begin(), n, baseName);
    baseName[n] = 0;
    return static_cast<DWORD>(n);
}
