#include "model/system_calls.h"

#include <atomic>
#include <mutex>

#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/win_errors.h"

namespace {

// The printer data and printer calls answer as a spooler that is not there.
DWORD NoPrinterData(HANDLE, LPCWSTR, LPDWORD, LPBYTE, DWORD, LPDWORD) { return ERROR_NOT_SUPPORTED; }
DWORD NoSetPrinterData(HANDLE, LPCWSTR, DWORD, const BYTE*, DWORD) { return ERROR_NOT_SUPPORTED; }
BOOL NoPrinter(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

std::mutex gLock;
ModelSystemCalls gCalls = DefaultSystemCalls();
std::atomic<HMODULE> gPluginModule{nullptr};

} // namespace

ModelSystemCalls DefaultSystemCalls() {
    return ModelSystemCalls{NoPrinterData,      NoSetPrinterData, NoPrinter,   GetUserNameW,
                            GetModuleFileNameW, LoadLibraryExW,   FreeLibrary, LoadStringW};
}

ModelSystemCalls SystemCalls() {
    std::lock_guard<std::mutex> hold(gLock);
    return gCalls;
}

void SetSystemCalls(const ModelSystemCalls& calls) {
    std::lock_guard<std::mutex> hold(gLock);
    gCalls = calls;
}

void ResetSystemCalls() { SetSystemCalls(DefaultSystemCalls()); }

void SetPluginModule(HMODULE module) { gPluginModule = module; }
HMODULE PluginModule() { return gPluginModule; }
