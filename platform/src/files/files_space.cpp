// Free space of the machine's drives, as the machine's settings say.
#include <sys/stat.h>

#include "files_internal.h"
#include "platform/files.h"
#include "platform/machine_settings.h"
#include "platform/win_errors.h"

using namespace platform::files;

namespace {
constexpr ULONGLONG kUsedBytes = 32ull << 30; // what the drive holds besides the free space
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
    std::filesystem::path host;
    DWORD error = 0;
    // A null directory means the current one. The path must resolve to an existing folder before
    // the settings are consulted.
    if (!Resolve(directory ? directory : u".", host, error)) {
        SetLastError(error);
        return FALSE;
    }
    struct stat st;
    if (!Stat(host, st) || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const platform::MachineSettings settings = platform::GetMachineSettings();
    // A nonzero error in the settings makes the call fail with that error, but only after the path
    // check passes.
    if (settings.freeSpaceError) {
        SetLastError(settings.freeSpaceError);
        return FALSE;
    }
    if (freeToCaller)
        freeToCaller->QuadPart = settings.freeDiskBytes;
    if (totalBytes)
        totalBytes->QuadPart = settings.freeDiskBytes + kUsedBytes;
    if (totalFreeBytes)
        totalFreeBytes->QuadPart = settings.freeDiskBytes;
    return TRUE;
}
