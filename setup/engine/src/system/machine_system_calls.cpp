// The engine's system calls as the machine answers them.
#include <cstdint>
#include <vector>

#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/security.h"
#include "platform/services.h"
#include "platform/system_info.h"
#include "platform/win_errors.h"
#include "setup_engine/setup_system.h"
#include "setup_engine/system_library.h"

namespace {

// Turns the engine's service handle back into the SC_HANDLE that the service control calls take.
SC_HANDLE Sc(ServiceHandle handle) { return reinterpret_cast<SC_HANDLE>(handle); }

// Keeps only the state, the check point and the wait hint; the rest of the service status is
// dropped.
ServiceStatus FromStatus(const SERVICE_STATUS& s) { return {s.dwCurrentState, s.dwCheckPoint, s.dwWaitHint}; }

// The token of this process, closed when it goes.
class ProcessToken {
public:
    // If the token cannot be opened, token_ stays null. get() then shows the failure, and the
    // destructor has nothing to close.
    explicit ProcessToken(DWORD access) {
        if (!OpenProcessToken(GetCurrentProcess(), access, &token_))
            token_ = nullptr;
    }
    ~ProcessToken() {
        if (token_)
            CloseHandle(token_);
    }
    // Copying is refused so that only one object ever closes the token.
    ProcessToken(const ProcessToken&) = delete;
    ProcessToken& operator=(const ProcessToken&) = delete;
    HANDLE get() const { return token_; }

private:
    HANDLE token_ = nullptr;
};

// The real implementation behind SetupSystem(). Each override passes its arguments to the matching
// Win32 call and converts the result into the engine's types.
class MachineSystemCalls final : public SystemCalls {
public:
    ServiceHandle OpenServiceManager(DWORD access) override { return OpenSCManagerW(nullptr, nullptr, access); }
    ServiceHandle OpenService(ServiceHandle manager, std::u16string_view name, DWORD access) override {
        // OpenServiceW needs a null-terminated name, and a string view may not have one, so the
        // name is copied first.
        std::u16string text(name);
        return OpenServiceW(Sc(manager), text.c_str(), access);
    }
    BOOL QueryServiceStatus(ServiceHandle service, ServiceStatus& status) override {
        SERVICE_STATUS_PROCESS s{};
        DWORD needed = 0;
        // When the query fails, `status` is left unchanged and FALSE is returned.
        if (!QueryServiceStatusEx(Sc(service), SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), sizeof s, &needed))
            return FALSE;
        status = {s.dwCurrentState, s.dwCheckPoint, s.dwWaitHint};
        return TRUE;
    }
    BOOL ControlService(ServiceHandle service, DWORD control, ServiceStatus& status) override {
        SERVICE_STATUS s{};
        // `status` is filled from the returned record even when the control fails. The caller has
        // to check `ok` before trusting it.
        BOOL ok = ::ControlService(Sc(service), control, &s);
        status = FromStatus(s);
        return ok;
    }
    BOOL StartService(ServiceHandle service) override { return StartServiceW(Sc(service), 0, nullptr); }
    BOOL EnumDependentServices(ServiceHandle service, DWORD state, std::vector<std::u16string>& names) override {
        names.clear();
        DWORD needed = 0, count = 0;
        // This first call has no buffer. It succeeds only when there are no dependants, and
        // `names` stays empty in that case. Any error other than ERROR_MORE_DATA means the list
        // cannot be read.
        if (EnumDependentServicesW(Sc(service), state, nullptr, 0, &needed, &count))
            return TRUE;
        if (GetLastError() != ERROR_MORE_DATA)
            return FALSE;
        // The byte count covers the records and the name strings that follow them in the same
        // block. It is rounded up to whole records, with one record to spare.
        std::vector<ENUM_SERVICE_STATUSW> buffer(needed / sizeof(ENUM_SERVICE_STATUSW) + 1);
        if (!EnumDependentServicesW(Sc(service), state, buffer.data(),
                                    static_cast<DWORD>(buffer.size() * sizeof(ENUM_SERVICE_STATUSW)), &needed, &count))
            return FALSE;
        for (DWORD i = 0; i < count; ++i)
            names.emplace_back(buffer[i].lpServiceName);
        return TRUE;
    }
    BOOL CloseServiceHandle(ServiceHandle handle) override { return ::CloseServiceHandle(Sc(handle)); }

    BOOL ReadTokenGroups(std::vector<TokenGroup>& groups) override {
        ProcessToken token(TOKEN_QUERY);
        DWORD needed = 0;
        // The first call only asks for the size. It must fail with ERROR_INSUFFICIENT_BUFFER; any
        // other outcome counts as failure.
        if (!token.get() || GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &needed) ||
            GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return FALSE;
        // Aligned for the record; the SIDs follow it in the same block.
        std::vector<std::uint64_t> buffer(needed / sizeof(std::uint64_t) + 1);
        if (!GetTokenInformation(token.get(), TokenGroups, buffer.data(), needed, &needed))
            return FALSE;
        const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
        groups.clear();
        for (DWORD i = 0; i < list->GroupCount; ++i) {
            LPWSTR text = nullptr;
            // Each SID is turned into its "S-1-..." text, copied, and the system's string is then
            // freed. If one conversion fails, the call returns FALSE and `groups` keeps the
            // entries added so far.
            if (!ConvertSidToStringSidW(list->Groups[i].Sid, &text))
                return FALSE;
            groups.push_back({text, list->Groups[i].Attributes});
            LocalFree(text);
        }
        return TRUE;
    }
    BOOL EnablePrivilege(std::u16string_view privilegeName) override {
        ProcessToken token(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
        std::u16string name(privilegeName);
        TOKEN_PRIVILEGES privileges{};
        // The name is looked up on the local machine. The call fails when the token cannot be
        // opened or the name is unknown.
        if (!token.get() || !LookupPrivilegeValueW(nullptr, name.c_str(), &privileges.Privileges[0].Luid))
            return FALSE;
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // Enables only this one privilege and does not ask for the previous state. The result is
        // AdjustTokenPrivileges' own.
        return AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
    BOOL ExitWindows(UINT flags, DWORD reason) override { return ExitWindowsEx(flags, reason); }

    BOOL GetVersion(OsVersion& version) override {
        OSVERSIONINFOEXW ex{};
        ex.dwOSVersionInfoSize = sizeof ex;
        // First asks for the extended record. `extended` records whether that worked, and later
        // code relies on it for the product type.
        version.extended = GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex));
        if (!version.extended) {
            // When the extended form is refused, the record is cleared and asked for again at the
            // size of the basic structure.
            ex = {};
            ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
            if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)))
                return FALSE;
        }
        version.platformId = ex.dwPlatformId;
        version.major = ex.dwMajorVersion;
        version.minor = ex.dwMinorVersion;
        // The product type exists only in the extended record. It is 0 otherwise, which matches no
        // VER_NT_ value.
        version.productType = version.extended ? ex.wProductType : 0;
        return TRUE;
    }
    // The machine plays no R2 edition of the 5.2 server.
    BOOL IsServerR2() override { return FALSE; }
    BOOL GetNativeProcessorArchitecture(WORD& architecture) override {
        // kernel32 is loaded by its full path in the system folder. GetNativeSystemInfo is looked
        // up at run time, so a system without that export gives false and leaves `architecture`
        // unchanged.
        HMODULE kernel = LoadSystemLibrary(u"kernel32.dll");
        if (!kernel)
            return FALSE;
        using GetNativeSystemInfoProc = void (*)(LPSYSTEM_INFO);
        auto call = reinterpret_cast<GetNativeSystemInfoProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetNativeSystemInfo")));
        if (call) {
            SYSTEM_INFO info{};
            call(&info);
            architecture = info.wProcessorArchitecture;
        }
        // Balances the load made by LoadSystemLibrary, whether or not the export was found.
        FreeLibrary(kernel);
        return call != nullptr;
    }
};

MachineSystemCalls g_machineCalls;
// Every caller reaches the system through this pointer. It points at the machine implementation
// until SetSetupSystem replaces it.
SystemCalls* g_calls = &g_machineCalls;

} // namespace

SystemCalls& SetupSystem() { return *g_calls; }

// Null restores the machine calls. Ownership of the passed object stays with the caller, who must
// keep it alive while it is installed.
void SetSetupSystem(SystemCalls* calls) { g_calls = calls ? calls : &g_machineCalls; }
