// The machine's answers to the engine's system calls, as far as the machine
// plays them: the version and processor from its settings; the process
// token of the installing user, who runs elevated; no service manager and
// no restart.
#include "platform/handles.h"
#include "platform/machine_settings.h"
#include "platform/processes.h"
#include "platform/win_errors.h"
#include "setup_engine/setup_system.h"

namespace {

template <class T> T NotServed(T result) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return result;
}

class MachineSystemCalls final : public SystemCalls {
public:
    ServiceHandle OpenServiceManager(DWORD) override { return NotServed<ServiceHandle>(nullptr); }
    ServiceHandle OpenService(ServiceHandle, std::u16string_view, DWORD) override {
        return NotServed<ServiceHandle>(nullptr);
    }
    BOOL QueryServiceStatus(ServiceHandle, ServiceStatus&) override { return NotServed(FALSE); }
    BOOL ControlService(ServiceHandle, DWORD, ServiceStatus&) override { return NotServed(FALSE); }
    BOOL StartService(ServiceHandle) override { return NotServed(FALSE); }
    BOOL EnumDependentServices(ServiceHandle, DWORD, std::vector<std::u16string>&) override {
        return NotServed(FALSE);
    }
    BOOL CloseServiceHandle(ServiceHandle) override { return NotServed(FALSE); }

    BOOL ReadTokenGroups(std::vector<TokenGroup>& groups) override {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return FALSE;
        CloseHandle(token);
        groups = {{u"S-1-1-0", SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED},
                  {u"S-1-5-32-544", SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED},
                  {u"S-1-5-32-545", SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED}};
        return TRUE;
    }
    BOOL EnablePrivilege(std::u16string_view) override {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return FALSE;
        CloseHandle(token);
        return TRUE;
    }
    BOOL ExitWindows(UINT, DWORD) override { return NotServed(FALSE); }

    BOOL GetVersion(OsVersion& version) override {
        platform::MachineSettings settings = platform::GetMachineSettings();
        version.extended = true;
        version.platformId = VER_PLATFORM_WIN32_NT;
        version.major = settings.osMajor;
        version.minor = settings.osMinor;
        version.productType = VER_NT_WORKSTATION;
        return TRUE;
    }
    BOOL IsServerR2() override { return FALSE; }
    BOOL GetNativeProcessorArchitecture(WORD& architecture) override {
        architecture = platform::GetMachineSettings().x64 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
        return TRUE;
    }
};

MachineSystemCalls g_machineCalls;
SystemCalls* g_calls = &g_machineCalls;

} // namespace

SystemCalls& SetupSystem() { return *g_calls; }

void SetSetupSystem(SystemCalls* calls) { g_calls = calls ? calls : &g_machineCalls; }
