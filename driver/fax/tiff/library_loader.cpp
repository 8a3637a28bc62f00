#include "tiff/library_loader.h"

#include "platform/codepages.h"
#include "platform/libraries.h"
#include "platform/spooler.h"

std::string PrinterDriverDirectory() {
    // This computer, the machine's own environment, level 1, 260 characters.
    WCHAR directory[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                    &needed)) {
        return {};
    }
    directory[MAX_PATH - 1] = u'\0';
    return platform::WideToAnsi(directory);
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
