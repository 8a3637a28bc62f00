// The system calls of the engine: service control, the process token's
// groups and privileges, the version and processor reports, and the restart
// request. Each call stands for the Windows call named beside it and keeps
// its failure points; errors go through SetLastError. The engine reaches
// them only through SetupSystem(): the machine's calls by default, a stand-in
// where a test needs a failure the machine cannot play (a service that
// refuses to stop or stops reporting progress, an unreadable token or
// version, a missing GetNativeSystemInfo, an R2 server).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/security.h"
#include "platform/services.h"
#include "platform/system_info.h"
#include "platform/win_types.h"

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
