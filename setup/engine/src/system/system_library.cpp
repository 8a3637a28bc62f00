/*
 * Loads a library by its full path inside the system folder instead of through the search order.
 * Returns null when that folder cannot be read or does not fit in MAX_PATH.
 */
#include "setup_engine/system_library.h"

#include <string>

#include "platform/libraries.h"
#include "platform/system_info.h"

HMODULE LoadSystemLibrary(std::u16string_view fileName) {
    WCHAR folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    std::u16string path = std::u16string(folder, length) + u"\\" + std::u16string(fileName);
    return LoadLibraryW(path.c_str());
}
