// What a program asks about the running Windows: its version and edition,
// the processor, the Windows and system folders, and restarting it (a
// restart is only recorded: tests read the requests).
#pragma once

#include <vector>

#include "platform/win_errors.h"
#include "platform/win_types.h"

#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9

#define EWX_LOGOFF 0x00000000
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_POWEROFF 0x00000008

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

// dwOSVersionInfoSize must be the size of OSVERSIONINFOW or OSVERSIONINFOEXW
// (ERROR_INSUFFICIENT_BUFFER otherwise); the EX record adds the product type.
BOOL GetVersionExW(LPOSVERSIONINFOW info);

// Looked up by name in "kernel32.dll" by programs that must run where it is
// missing, so exported under its plain name.
extern "C" void GetNativeSystemInfo(LPSYSTEM_INFO info);
void GetSystemInfo(LPSYSTEM_INFO info);
// Logical processors of the machine (the machine setting, else the host's);
// there is one processor group.
inline constexpr WORD ALL_PROCESSOR_GROUPS = 0xFFFF;
DWORD GetActiveProcessorCount(WORD GroupNumber);

// "C:\Windows" and "C:\Windows\System32": the length without the terminator,
// or the size needed with it when the buffer is too small.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

// Shutting down or restarting needs SeShutdownPrivilege enabled
// (ERROR_PRIVILEGE_NOT_HELD); the request is recorded and nothing stops.
BOOL ExitWindowsEx(UINT flags, DWORD reason);

namespace platform {

struct ShutdownRequest {
    UINT flags = 0;
    DWORD reason = 0;
};
// Every ExitWindowsEx request of the machine, oldest first.
std::vector<ShutdownRequest> ShutdownRequests();

} // namespace platform
