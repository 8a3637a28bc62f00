#include "fake_system_calls.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/win_errors.h"

namespace {
const std::u16string kManager = u"<manager>";
constexpr ULONGLONG kNever = ~0ull;
} // namespace

FakeSystemCalls::FakeSystemCalls() {
    version.extended = true;
    version.platformId = VER_PLATFORM_WIN32_NT;
    version.major = 10;
    version.minor = 0;
    version.productType = VER_NT_WORKSTATION;
    SetSetupSystem(this);
}

FakeSystemCalls::~FakeSystemCalls() { SetSetupSystem(nullptr); }

FakeService* FakeSystemCalls::ServiceOf(ServiceHandle handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second == kManager)
        return nullptr;
    auto s = services.find(it->second);
    return s == services.end() ? nullptr : &s->second;
}

// A pending service finishes once its time has passed on the clock.
void FakeSystemCalls::Advance(const std::u16string& name, FakeService& s) {
    ULONGLONG now = GetTickCount64();
    if (s.state == SERVICE_STOP_PENDING && s.stopTakesMs != kNever && now - s.pendingSince >= s.stopTakesMs) {
        s.state = SERVICE_STOPPED;
        stopOrder.push_back(name);
    } else if (s.state == SERVICE_START_PENDING && s.startTakesMs != kNever && now - s.pendingSince >= s.startTakesMs) {
        s.state = SERVICE_RUNNING;
    } else if ((s.state == SERVICE_STOP_PENDING || s.state == SERVICE_START_PENDING) && s.checkPointGrows) {
        ++s.checkPoint;
    }
}

ServiceHandle FakeSystemCalls::OpenServiceManager(DWORD) {
    if (!managerOpens) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ServiceHandle h = reinterpret_cast<ServiceHandle>(static_cast<std::uintptr_t>(next_++));
    handles_[h] = kManager;
    ++openHandles;
    return h;
}

ServiceHandle FakeSystemCalls::OpenService(ServiceHandle manager, std::u16string_view name, DWORD) {
    if (handles_.count(manager) == 0 || services.count(std::u16string(name)) == 0) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    ServiceHandle h = reinterpret_cast<ServiceHandle>(static_cast<std::uintptr_t>(next_++));
    handles_[h] = std::u16string(name);
    ++openHandles;
    return h;
}

BOOL FakeSystemCalls::QueryServiceStatus(ServiceHandle service, ServiceStatus& status) {
    FakeService* s = ServiceOf(service);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Advance(handles_[service], *s);
    status = {s->state, s->checkPoint, s->waitHint};
    return TRUE;
}

BOOL FakeSystemCalls::ControlService(ServiceHandle service, DWORD control, ServiceStatus& status) {
    FakeService* s = ServiceOf(service);
    if (!s || control != SERVICE_CONTROL_STOP || s->refusesStop) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ++s->stopRequests;
    if (s->state == SERVICE_RUNNING) {
        s->state = SERVICE_STOP_PENDING;
        s->pendingSince = GetTickCount64();
        s->checkPoint = 0;
    }
    status = {s->state, s->checkPoint, s->waitHint};
    return TRUE;
}

BOOL FakeSystemCalls::StartService(ServiceHandle service) {
    FakeService* s = ServiceOf(service);
    if (!s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ++s->startRequests;
    if (s->disabled) {
        SetLastError(ERROR_SERVICE_DISABLED);
        return FALSE;
    }
    if (s->state != SERVICE_STOPPED) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return FALSE;
    }
    s->state = SERVICE_START_PENDING;
    s->pendingSince = GetTickCount64();
    s->checkPoint = 0;
    return TRUE;
}

BOOL FakeSystemCalls::EnumDependentServices(ServiceHandle service, DWORD, std::vector<std::u16string>& names) {
    FakeService* s = ServiceOf(service);
    if (!s)
        return FALSE;
    names.clear();
    for (const auto& d : s->dependants) {
        auto it = services.find(d);
        if (it != services.end() && it->second.state != SERVICE_STOPPED)
            names.push_back(d);
    }
    return TRUE;
}

BOOL FakeSystemCalls::CloseServiceHandle(ServiceHandle handle) {
    if (handles_.erase(handle) == 0)
        return FALSE;
    --openHandles;
    return TRUE;
}

BOOL FakeSystemCalls::ReadTokenGroups(std::vector<TokenGroup>& out) {
    if (!tokenReadable)
        return FALSE;
    out = groups;
    return TRUE;
}

BOOL FakeSystemCalls::EnablePrivilege(std::u16string_view name) {
    if (!tokenReadable)
        return FALSE;
    enabledPrivileges.emplace_back(name);
    return TRUE;
}

BOOL FakeSystemCalls::ExitWindows(UINT flags, DWORD) {
    exitRequests.push_back(flags);
    return TRUE;
}

BOOL FakeSystemCalls::GetVersion(OsVersion& out) {
    if (!versionReadable)
        return FALSE;
    out = version;
    return TRUE;
}

BOOL FakeSystemCalls::GetNativeProcessorArchitecture(WORD& out) {
    if (!hasNativeSystemInfo)
        return FALSE;
    out = architecture;
    return TRUE;
}
