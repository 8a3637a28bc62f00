/*
 * Answers version, processor, memory-layout and folder queries from the machine settings rather
 * than the host, and records shutdown requests in the machine database instead of acting on them.
 * ExitWindowsEx appends a row to system_shutdowns, whose schema is registered during static
 * initialisation, and ShutdownRequests reads the rows back in insertion order. The processor count
 * prefers a configured value, then the process's affinity mask, then the host's thread count, and
 * GetNativeSystemInfo derives its processor mask from that count.
 */
#include "platform/system_info.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <sched.h>

#include "machine/machine_db.h"
#include "platform/known_folders.h"
#include "platform/machine_settings.h"
#include "platform/security.h"

namespace {

using platform::machine_db::Connection;

// The comma expression runs AddSchema as a side effect of initialising a constant, so the table is
// registered before main.
const bool g_schema = (platform::machine_db::AddSchema("CREATE TABLE IF NOT EXISTS system_shutdowns ("
                                                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                                       " flags INTEGER NOT NULL, reason INTEGER NOT NULL)"),
                       true);

// Follows the Windows buffer convention: a missing or too small buffer returns the length
// including the terminator, and success returns it without. For a 10-unit path, size 10 returns
// 11, while size 11 copies the path and returns 10.
UINT CopyFolder(int csidl, LPWSTR buffer, UINT size) {
    std::u16string path;
    platform::KnownFolderPath(csidl, path);
    if (!buffer || size < path.size() + 1)
        return static_cast<UINT>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<UINT>(path.size());
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    // Only the two known sizes pass, and the size also limits how many bytes of out are copied
    // back, so a caller with the smaller struct never has the extended fields written.
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto settings = platform::GetMachineSettings();
    OSVERSIONINFOEXW out{};
    out.dwOSVersionInfoSize = size;
    out.dwMajorVersion = settings.osMajor;
    out.dwMinorVersion = settings.osMinor;
    out.dwBuildNumber = settings.osBuild;
    out.dwPlatformId = VER_PLATFORM_WIN32_NT;
    out.wSuiteMask = 0x0100; // single user
    out.wProductType = settings.server ? VER_NT_SERVER : VER_NT_WORKSTATION;
    std::memcpy(info, &out, size);
    return TRUE;
}

// The processor group argument is ignored; every group counts as one.
DWORD GetActiveProcessorCount(WORD) {
    const DWORD set = platform::GetMachineSettings().processors;
    if (set != 0)
        return set;
    // The processors this process may run on (taskset narrows them).
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof mask, &mask) == 0 && CPU_COUNT(&mask) > 0)
        return static_cast<DWORD>(CPU_COUNT(&mask));
    return std::max(1u, std::thread::hardware_concurrency());
}

extern "C" void GetNativeSystemInfo(LPSYSTEM_INFO info) {
    if (!info)
        return;
    bool x64 = platform::GetMachineSettings().x64;
    *info = SYSTEM_INFO{};
    info->wProcessorArchitecture = x64 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
    info->dwPageSize = 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(x64 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull);
    info->dwNumberOfProcessors = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    // At 64 or more, every bit is set instead of shifting by the full width; 4 processors give
    // 0xF.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = x64 ? 8664 : 586;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

void GetSystemInfo(LPSYSTEM_INFO info) { GetNativeSystemInfo(info); }

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return CopyFolder(CSIDL_WINDOWS, buffer, size); }
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return CopyFolder(CSIDL_SYSTEM, buffer, size); }

BOOL ExitWindowsEx(UINT flags, DWORD reason) {
    // Flags with none of the three ending bits are recorded without the privilege check.
    bool ending = flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF);
    if (ending && !platform::PrivilegeEnabled(SE_SHUTDOWN_NAME)) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    DWORD rc = platform::machine_db::Transact(platform::machine_db::Access::Write, [&](Connection& c) -> DWORD {
        c.Exec("INSERT INTO system_shutdowns (flags, reason) VALUES (?, ?)",
               {std::int64_t{flags}, std::int64_t{reason}});
        return ERROR_SUCCESS;
    });
    // A failed transaction's code becomes the last error, and nothing is recorded.
    if (rc) {
        SetLastError(rc);
        return FALSE;
    }
    return TRUE;
}

namespace platform {

std::vector<ShutdownRequest> ShutdownRequests() {
    std::vector<ShutdownRequest> out;
    machine_db::Transact(machine_db::Access::Read, [&](Connection& c) -> DWORD {
        // Ordering by the autoincrement id returns requests in the order ExitWindowsEx stored
        // them.
        machine_db::Query q(c, "SELECT flags, reason FROM system_shutdowns ORDER BY id");
        while (q.Next())
            out.push_back({static_cast<UINT>(q.Int(0)), static_cast<DWORD>(q.Int(1))});
        return ERROR_SUCCESS;
    });
    return out;
}

} // namespace platform
