// Windows' own libraries, loaded from the system folder by full path so that
// a file of the same name in the installer's folder is never loaded instead.
#pragma once

#include <string_view>

#include "platform/win_types.h"

// LoadLibraryW of the system folder followed by `fileName`; null on failure.
HMODULE LoadSystemLibrary(std::u16string_view fileName);
