#include "tiff/library_loader.h"

#include "platform/codepages.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"

std::string PrinterDriverDirectory() {
    return platform::GetMachineSettings().x64 ? "C:\\Windows\\System32\\spool\\drivers\\x64"
                                              : "C:\\Windows\\System32\\spool\\drivers\\W32X86";
}

void* LoadDriverLibrary(const std::string& windowsPath) {
    std::u16string path = platform::AnsiToWide(windowsPath);
    return LoadLibraryW(path.c_str());
}

void* FindLibraryEntry(void* module, const char* name) {
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeDriverLibrary(void* module) {
    if (module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(module));
    }
}
