#include "fake_system.h"

#include <cstring>

#include "model/os_helpers.h"
#include "model/process_state.h"
#include "model/system_calls.h"
#include "platform/format.h"
#include "platform/win_errors.h"

namespace {

FakeSystem* gFake = nullptr;
int gPluginModuleTag = 0;
HMODULE FakePluginModule() { return reinterpret_cast<HMODULE>(&gPluginModuleTag); }

struct LoadedLibrary {
    const std::map<UINT, std::u16string>* strings;
};

DWORD GetData(HANDLE, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
    auto it = gFake->printerData.find(name);
    if (it == gFake->printerData.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    *needed = static_cast<DWORD>(it->second.data.size());
    if (type != nullptr) {
        *type = it->second.type;
    }
    if (size < it->second.data.size()) {
        return ERROR_MORE_DATA;
    }
    if (!it->second.data.empty()) {
        std::memcpy(data, it->second.data.data(), it->second.data.size());
    }
    return ERROR_SUCCESS;
}

DWORD SetData(HANDLE, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) {
    gFake->printerData[name] = FakeSystem::StoredValue{type, std::vector<BYTE>(data, data + size)};
    return ERROR_SUCCESS;
}

BOOL GetPrinterInfo(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    if (level != 2 || gFake->printerInfo2.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *needed = static_cast<DWORD>(gFake->printerInfo2.size());
    if (buffer == nullptr || size < *needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, gFake->printerInfo2.data(), *needed);
    return TRUE;
}

DWORD ModuleFileName(HMODULE module, LPWSTR buffer, DWORD chars) {
    const std::u16string& path = module == nullptr ? gFake->programPath : gFake->pluginPath;
    return static_cast<DWORD>(platform::CopyTruncated(path, buffer, chars));
}

HMODULE FakeLoadLibrary(LPCWSTR file, HANDLE, DWORD) {
    auto it = gFake->libraries.find(file);
    if (it == gFake->libraries.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++gFake->loadedLibraries;
    return reinterpret_cast<HMODULE>(new LoadedLibrary{&it->second});
}

BOOL FakeFreeLibrary(HMODULE module) {
    --gFake->loadedLibraries;
    delete reinterpret_cast<LoadedLibrary*>(module);
    return TRUE;
}

int FakeLoadString(HINSTANCE module, UINT id, LPWSTR buffer, int chars) {
    const auto* strings = reinterpret_cast<LoadedLibrary*>(module)->strings;
    auto it = strings->find(id);
    if (it == strings->end()) {
        return 0;
    }
    return platform::CopyTruncated(it->second, buffer, static_cast<std::size_t>(chars));
}

} // namespace

FakeSystem::FakeSystem() {
    gFake = this;
    ModelSystemCalls calls = DefaultSystemCalls();
    calls.getPrinterData = GetData;
    calls.setPrinterData = SetData;
    calls.getPrinter = GetPrinterInfo;
    calls.getModuleFileName = ModuleFileName;
    calls.loadLibraryEx = FakeLoadLibrary;
    calls.freeLibrary = FakeFreeLibrary;
    calls.loadString = FakeLoadString;
    SetSystemCalls(calls);
    SetPluginModule(FakePluginModule());
    ResetProcessStateForTests();
}

FakeSystem::~FakeSystem() {
    ResetSystemCalls();
    SetPluginModule(nullptr);
    ResetProcessStateForTests();
    gFake = nullptr;
}

void FakeSystem::AddLibrary(const std::u16string& fileName, std::map<UINT, std::u16string> strings) {
    libraries[CutFileName(pluginPath) + fileName] = std::move(strings);
}
