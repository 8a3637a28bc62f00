// The system calls of the engine that the machine does not serve yet:
// service control, the process token's groups and privileges, the version
// and processor reports, and the restart request. Each call stands for the
// Windows call named beside it and keeps its failure points; errors go
// through SetLastError. The engine reaches them only through SetupSystem(),
// so tests put a stand-in in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

#ifndef SC_MANAGER_CONNECT
#define SC_MANAGER_CONNECT 0x0001
#endif
#ifndef SC_MANAGER_ALL_ACCESS
#define SC_MANAGER_ALL_ACCESS 0xF003F
#endif
#ifndef SERVICE_QUERY_STATUS
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_ALL_ACCESS 0xF01FF
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000u
#endif
#ifndef SERVICE_STOPPED
#define SERVICE_STOPPED 0x00000001
#define SERVICE_START_PENDING 0x00000002
#define SERVICE_STOP_PENDING 0x00000003
#define SERVICE_RUNNING 0x00000004
#endif
#ifndef SERVICE_CONTROL_STOP
#define SERVICE_CONTROL_STOP 0x00000001
#endif
#ifndef SERVICE_ACTIVE
#define SERVICE_ACTIVE 0x00000001
#endif
#ifndef ERROR_SERVICE_ALREADY_RUNNING
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#endif
#ifndef ERROR_SERVICE_DISABLED
#define ERROR_SERVICE_DISABLED 1058L
#endif
#ifndef ERROR_SERVICE_DOES_NOT_EXIST
#define ERROR_SERVICE_DOES_NOT_EXIST 1060L
#endif
#ifndef SE_GROUP_ENABLED
#define SE_GROUP_MANDATORY 0x00000001
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002
#define SE_GROUP_ENABLED 0x00000004
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010
#endif
#ifndef VER_PLATFORM_WIN32_NT
#define VER_PLATFORM_WIN32_NT 2
#endif
#ifndef VER_NT_WORKSTATION
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
#endif
#ifndef PROCESSOR_ARCHITECTURE_INTEL
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_IA64 6
#define PROCESSOR_ARCHITECTURE_AMD64 9
#endif
#ifndef EWX_REBOOT
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#endif

using ServiceHandle = void*;

// SERVICE_STATUS_PROCESS, the fields the engine reads.
struct ServiceStatus {
    DWORD currentState = 0;
    DWORD checkPoint = 0;
    DWORD waitHint = 0;
};

// One entry of the token's group list (TOKEN_GROUPS), its SID as text.
struct TokenGroup {
    std::u16string sid;
    DWORD attributes = 0;
};

// What GetVersionExW reports: `extended` when OSVERSIONINFOEXW was filled,
// else only the basic OSVERSIONINFOW (productType then 0).
struct OsVersion {
    bool extended = false;
    DWORD platformId = 0;
    DWORD major = 0;
    DWORD minor = 0;
    BYTE productType = 0;
};

class SystemCalls {
public:
    virtual ~SystemCalls() = default;

    // OpenSCManagerW(null, null, access); null on failure.
    virtual ServiceHandle OpenServiceManager(DWORD access) = 0;
    // OpenServiceW; null on failure (ERROR_SERVICE_DOES_NOT_EXIST...).
    virtual ServiceHandle OpenService(ServiceHandle manager, std::u16string_view name, DWORD access) = 0;
    // QueryServiceStatusEx(SC_STATUS_PROCESS_INFO).
    virtual BOOL QueryServiceStatus(ServiceHandle service, ServiceStatus& status) = 0;
    // ControlService; `status` receives the status the service answers with.
    virtual BOOL ControlService(ServiceHandle service, DWORD control, ServiceStatus& status) = 0;
    // StartServiceW without arguments.
    virtual BOOL StartService(ServiceHandle service) = 0;
    // EnumDependentServicesW (size query and fill), names in the order returned.
    virtual BOOL EnumDependentServices(ServiceHandle service, DWORD state, std::vector<std::u16string>& names) = 0;
    // CloseServiceHandle.
    virtual BOOL CloseServiceHandle(ServiceHandle handle) = 0;

    // OpenProcessToken(TOKEN_QUERY) and GetTokenInformation(TokenGroups).
    virtual BOOL ReadTokenGroups(std::vector<TokenGroup>& groups) = 0;
    // OpenProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY),
    // LookupPrivilegeValueW and AdjustTokenPrivileges(SE_PRIVILEGE_ENABLED).
    virtual BOOL EnablePrivilege(std::u16string_view privilegeName) = 0;
    // ExitWindowsEx.
    virtual BOOL ExitWindows(UINT flags, DWORD reason) = 0;

    // GetVersionExW, extended information first.
    virtual BOOL GetVersion(OsVersion& version) = 0;
    // GetSystemMetrics(SM_SERVERR2) != 0.
    virtual BOOL IsServerR2() = 0;
    // GetNativeSystemInfo looked up in kernel32; false when it is missing.
    virtual BOOL GetNativeProcessorArchitecture(WORD& architecture) = 0;
};

// The calls in use: the machine's unless a test set others.
SystemCalls& SetupSystem();
// Null puts the machine's calls back. The caller keeps `calls` alive.
void SetSetupSystem(SystemCalls* calls);
