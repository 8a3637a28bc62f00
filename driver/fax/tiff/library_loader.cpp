#include "tiff/library_loader.h"

#include <dlfcn.h>

#include "platform/codepages.h"
#include "platform/machine_settings.h"
#include "platform/paths.h"
#include "platform/win_errors.h"

std::string PrinterDriverDirectory() {
    return platform::GetMachineSettings().x64 ? "C:\\Windows\\System32\\spool\\drivers\\x64"
                                              : "C:\\Windows\\System32\\spool\\drivers\\W32X86";
}

void* LoadDriverLibrary(const std::string& windowsPath) {
    std::filesystem::path host = platform::HostPath(platform::AnsiToWide(windowsPath));
    std::error_code ec;
    if (host.empty() || !std::filesystem::is_regular_file(host, ec)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* module = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
    }
    return module;
}

void* FindLibraryEntry(void* module, const char* name) {
    void* entry = module != nullptr ? dlsym(module, name) : nullptr;
    if (entry == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return entry;
}

void FreeDriverLibrary(void* module) {
    if (module != nullptr) {
        dlclose(module);
    }
}
