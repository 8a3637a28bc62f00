// Windows Resource Protection: the folders a fresh Windows machine holds are
// the system's, and programs ask before they remove one.
#pragma once

#include "platform/win_types.h"

namespace platform {

// Every folder the machine's drives hold now becomes the system's: called
// on a fresh machine, before any product is installed. A Windows error code.
DWORD ProtectMachineFolders();

} // namespace platform

// Whether the file or folder (a full Windows path, either separator, any
// letter case) is the system's. The handle is unused, as on Windows.
extern "C" BOOL SfcIsFileProtected(HANDLE rpcHandle, LPCWSTR protFileName);
