#include "model/system_calls.h"

#include <atomic>
#include <mutex>

#include "platform/format.h"
#include "platform/machine_settings.h"
#include "platform/win_errors.h"

namespace {

DWORD NoPrinterData(HANDLE, LPCWSTR, LPDWORD, LPBYTE, DWORD, LPDWORD) { return ERROR_NOT_SUPPORTED; }
DWORD NoSetPrinterData(HANDLE, LPCWSTR, DWORD, const BYTE*, DWORD) { return ERROR_NOT_SUPPORTED; }
BOOL NoPrinter(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// GetUserNameW: the count includes the terminator, on success and on a short buffer.
BOOL MachineUserName(LPWSTR buffer, LPDWORD chars) {
    if (chars == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = platform::GetMachineSettings().userName;
    DWORD need = static_cast<DWORD>(name.size() + 1);
    if (buffer == nullptr || *chars < need) {
        *chars = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    platform::CopyTruncated(name, buffer, *chars);
    *chars = need;
    return TRUE;
}

DWORD NoModuleFileName(HMODULE, LPWSTR buffer, DWORD chars) {
    if (buffer != nullptr && chars > 0) {
        buffer[0] = 0;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
}
HMODULE NoLibrary(LPCWSTR, HANDLE, DWORD) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
BOOL NoFreeLibrary(HMODULE) { return FALSE; }
int NoString(HINSTANCE, UINT, LPWSTR buffer, int chars) {
    if (buffer != nullptr && chars > 0) {
        buffer[0] = 0;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}

std::mutex gLock;
ModelSystemCalls gCalls = DefaultSystemCalls();
std::atomic<HMODULE> gPluginModule{nullptr};

} // namespace

ModelSystemCalls DefaultSystemCalls() {
    return ModelSystemCalls{NoPrinterData,    NoSetPrinterData, NoPrinter,     MachineUserName,
                            NoModuleFileName, NoLibrary,        NoFreeLibrary, NoString};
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
