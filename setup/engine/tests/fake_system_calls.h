// The engine's system calls for tests: services whose states move with the
// platform's virtual clock, a token with given groups, a version to report,
// and a record of every restart request.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "setup_engine/setup_system.h"

struct FakeService {
    DWORD state = SERVICE_RUNNING;
    bool disabled = false;
    DWORD waitHint = 500;
    // A stop or start takes this long on the clock; ~0 never ends.
    ULONGLONG stopTakesMs = 1200;
    ULONGLONG startTakesMs = 1500;
    bool checkPointGrows = true; // reports progress while pending
    std::vector<std::u16string> dependants; // active ones are stopped first
    bool refusesStop = false;

    // Filled by the fake.
    ULONGLONG pendingSince = 0;
    DWORD checkPoint = 0;
    int stopRequests = 0;
    int startRequests = 0;
};

class FakeSystemCalls final : public SystemCalls {
public:
    FakeSystemCalls();
    ~FakeSystemCalls() override;

    std::map<std::u16string, FakeService> services;
    bool managerOpens = true;
    std::vector<TokenGroup> groups;
    bool tokenReadable = true;
    OsVersion version;
    bool versionReadable = true;
    bool serverR2 = false;
    bool hasNativeSystemInfo = true;
    WORD architecture = PROCESSOR_ARCHITECTURE_AMD64;
    std::vector<std::u16string> enabledPrivileges;
    std::vector<UINT> exitRequests;
    int openHandles = 0;
    std::vector<std::u16string> stopOrder; // services as they reached "stopped"

    ServiceHandle OpenServiceManager(DWORD access) override;
    ServiceHandle OpenService(ServiceHandle manager, std::u16string_view name, DWORD access) override;
    BOOL QueryServiceStatus(ServiceHandle service, ServiceStatus& status) override;
    BOOL ControlService(ServiceHandle service, DWORD control, ServiceStatus& status) override;
    BOOL StartService(ServiceHandle service) override;
    BOOL EnumDependentServices(ServiceHandle service, DWORD state, std::vector<std::u16string>& names) override;
    BOOL CloseServiceHandle(ServiceHandle handle) override;
    BOOL ReadTokenGroups(std::vector<TokenGroup>& out) override;
    BOOL EnablePrivilege(std::u16string_view name) override;
    BOOL ExitWindows(UINT flags, DWORD reason) override;
    BOOL GetVersion(OsVersion& out) override;
    BOOL IsServerR2() override { return serverR2; }
    BOOL GetNativeProcessorArchitecture(WORD& out) override;

private:
    FakeService* ServiceOf(ServiceHandle handle);
    void Advance(const std::u16string& name, FakeService& service);
    std::map<ServiceHandle, std::u16string> handles_;
    int next_ = 1;
};
