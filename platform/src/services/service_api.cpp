// The service control manager's API over the service store.
#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/machine_settings.h"
#include "platform/text.h"
#include "service_store.h"

namespace platform::services {
namespace {

// Carries no rights or state; only its type matters, which OpenServiceW and CloseServiceHandle
// check for.
class ManagerObject : public KernelObject {};

// Holds the service name as stored in the registry and the access mask mapped at open time; Lookup
// tests this mask on every call, so a handle's rights never change after OpenServiceW.
class ServiceObject : public KernelObject {
public:
    ServiceObject(std::u16string name, DWORD access) : name(std::move(name)), access(access) {}
    const std::u16string name;
    const DWORD access;
};

// Sets the thread's last error and returns FALSE, so each API function can fail in one statement.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The service behind a handle opened with `needed`; the error otherwise.
DWORD Lookup(SC_HANDLE handle, DWORD needed, std::shared_ptr<ServiceObject>& out, ServiceConfig& config) {
    out = LookupHandleAs<ServiceObject>(reinterpret_cast<HANDLE>(handle));
    if (!out)
        return ERROR_INVALID_HANDLE;
    // Every bit of needed must be present; a needed of 0, as ControlService passes for unknown
    // controls, always passes.
    if ((out->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // The configuration is read again on every call, so a service deleted after it was opened
    // reports LoadConfig's error.
    return LoadConfig(out->name, config);
}

// Generic rights as the service manager maps them.
DWORD MapAccess(DWORD access) {
    // The generic bits stay in the result beside the specific rights: GENERIC_READ alone yields
    // GENERIC_READ plus the four query rights, and GENERIC_ALL adds all of SERVICE_ALL_ACCESS.
    if (access & GENERIC_ALL)
        access |= SERVICE_ALL_ACCESS;
    if (access & GENERIC_READ)
        access |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE;
    if (access & GENERIC_WRITE)
        access |= SERVICE_CHANGE_CONFIG;
    if (access & GENERIC_EXECUTE)
        access |= SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE;
    return access;
}

bool IsLocalMachine(LPCWSTR name) {
    // A null name, an empty one and a bare double-backslash all mean this machine; "\\\\HOST" is
    // compared as "HOST" against the computer name, ignoring case.
    std::u16string given = name ? std::u16string(name) : std::u16string();
    if (given.rfind(u"\\\\", 0) == 0)
        given.erase(0, 2);
    return given.empty() || EqualsNoCase(given, GetMachineSettings().computerName);
}

// Services that depend on `name`, dependants of dependants first.
void CollectDependents(const std::u16string& name, std::vector<ServiceConfig>& out) {
    // Each service whose dependency list names `name`, ignoring case, is pushed after its own
    // dependants, so the list runs from the outermost dependant inwards.
    for (const auto& other : ServiceNames()) {
        ServiceConfig config;
        if (LoadConfig(other, config) != ERROR_SUCCESS)
            continue;
        bool depends = std::any_of(config.dependencies.begin(), config.dependencies.end(),
                                   [&](const std::u16string& d) { return EqualsNoCase(d, name); });
        bool listed = std::any_of(out.begin(), out.end(),
                                  [&](const ServiceConfig& c) { return EqualsNoCase(c.name, config.name); });
        // Skips a service already collected along another path.
        if (!depends || listed)
            continue;
        CollectDependents(config.name, out);
        // Checked again after the recursion, since the service may have been added while
        // collecting its own dependants.
        if (std::none_of(out.begin(), out.end(), [&](const ServiceConfig& c) { return EqualsNoCase(c.name, config.name); }))
            out.push_back(config);
    }
}

// Starts `config` and, first, its stopped dependencies. `chain` guards
// against a dependency cycle.
DWORD Start(const ServiceConfig& config, std::vector<std::u16string>& chain) {
    // A disabled service fails before its state is read; when it is a dependency the caller turns
    // this into ERROR_SERVICE_DEPENDENCY_FAIL.
    if (config.startType == SERVICE_DISABLED)
        return ERROR_SERVICE_DISABLED;
    ServiceStatus status;
    if (DWORD rc = Observe(config.name, status))
        return rc;
    // Only a stopped service starts; a pending start counts as already running, so a dependency
    // shared by two services is not an error, while a pending stop is refused.
    if (status.state == SERVICE_RUNNING || status.state == SERVICE_START_PENDING)
        return ERROR_SERVICE_ALREADY_RUNNING;
    if (status.state != SERVICE_STOPPED)
        return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    // The service stays on the chain while its dependencies start, so a dependency naming any
    // service above it is a cycle; the chain is popped only on success, and on failure the caller
    // discards it.
    chain.push_back(config.name);
    for (const auto& dependency : config.dependencies) {
        if (std::any_of(chain.begin(), chain.end(), [&](const std::u16string& c) { return EqualsNoCase(c, dependency); }))
            return ERROR_CIRCULAR_DEPENDENCY;
        ServiceConfig dep;
        if (LoadConfig(dependency, dep) != ERROR_SUCCESS)
            return ERROR_SERVICE_DEPENDENCY_DELETED;
        if (dep.startType == SERVICE_DISABLED)
            return ERROR_SERVICE_DEPENDENCY_FAIL;
        // Example: A depends on B and C, which both depend on D. Starting B puts D into
        // START_PENDING; starting C then finds D pending, gets ERROR_SERVICE_ALREADY_RUNNING and
        // goes on.
        DWORD rc = Start(dep, chain);
        if (rc != ERROR_SUCCESS && rc != ERROR_SERVICE_ALREADY_RUNNING)
            return rc == ERROR_SERVICE_DISABLED ? ERROR_SERVICE_DEPENDENCY_FAIL : rc;
    }
    chain.pop_back();
    // Dependencies are only made pending, not awaited; this service enters START_PENDING right
    // after them, and Observe completes each on its own timer.
    return BeginTransition(config.name, SERVICE_START_PENDING);
}

} // namespace

} // namespace platform::services

using namespace platform;
using namespace platform::services;

// Any name other than this machine fails as an unreachable server; the requested access is ignored
// and the manager handle carries no rights.
SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD) {
    if (!IsLocalMachine(machineName)) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    // A null or empty database name selects the default; the one accepted name is compared
    // ignoring case.
    if (databaseName && *databaseName && !EqualsNoCase(databaseName, u"ServicesActive")) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::make_shared<ManagerObject>()));
}

SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess) {
    if (!LookupHandleAs<ManagerObject>(reinterpret_cast<HANDLE>(manager))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!serviceName) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    ServiceConfig config;
    // The service must exist when opened; the handle keeps the registry's spelling of the name,
    // whatever casing the caller used.
    if (DWORD rc = LoadConfig(serviceName, config)) {
        SetLastError(rc);
        return nullptr;
    }
    // Generic rights are mapped once here, so Lookup only ever tests specific bits.
    auto object = std::make_shared<ServiceObject>(config.name, MapAccess(desiredAccess));
    return reinterpret_cast<SC_HANDLE>(InsertHandle(std::move(object)));
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    auto object = LookupHandle(reinterpret_cast<HANDLE>(handle));
    // Only manager and service handles are closed here, so the handle of some other kernel object
    // fails and stays open.
    if (!std::dynamic_pointer_cast<ManagerObject>(object) && !std::dynamic_pointer_cast<ServiceObject>(object))
        return Fail(ERROR_INVALID_HANDLE);
    RemoveHandle(reinterpret_cast<HANDLE>(handle));
    return TRUE;
}

BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
    std::shared_ptr<ServiceObject> object;
    ServiceConfig config;
    // The handle and its right are checked before the output pointer, so a bad handle wins over a
    // null status.
    if (DWORD rc = Lookup(service, SERVICE_QUERY_STATUS, object, config))
        return Fail(rc);
    if (!status)
        return Fail(ERROR_INVALID_ADDRESS);
    ServiceStatus now;
    // Observe may finish a pending transition whose time has run out, so querying itself moves a
    // start or stop on.
    if (DWORD rc = Observe(object->name, now))
        return Fail(rc);
    *status = ReportedStatus(config, now);
    return TRUE;
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufSize,
                          LPDWORD bytesNeeded) {
    std::shared_ptr<ServiceObject> object;
    ServiceConfig config;
    if (DWORD rc = Lookup(service, SERVICE_QUERY_STATUS, object, config))
        return Fail(rc);
    if (infoLevel != SC_STATUS_PROCESS_INFO)
        return Fail(ERROR_INVALID_LEVEL);
    if (!bytesNeeded)
        return Fail(ERROR_INVALID_ADDRESS);
    *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
    // The needed size is written before the buffer check, so a caller can learn it by passing a
    // null or short buffer.
    if (!buffer || bufSize < sizeof(SERVICE_STATUS_PROCESS))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    ServiceStatus now;
    if (DWORD rc = Observe(object->name, now))
        return Fail(rc);
    SERVICE_STATUS s = ReportedStatus(config, now);
    // The nine fields in order; the process id and service flags start at 0, so a stopped service
    // reports process 0.
    SERVICE_STATUS_PROCESS out{s.dwServiceType, s.dwCurrentState,   s.dwControlsAccepted,
                               s.dwWin32ExitCode, s.dwServiceSpecificExitCode, s.dwCheckPoint,
                               s.dwWaitHint,    0,                  0};
    // A running service lives in a process of its own; a stable made-up id.
    if (now.state != SERVICE_STOPPED)
        out.dwProcessId = 1000 + static_cast<DWORD>(std::hash<std::u16string>{}(FoldCase(config.name)) % 8000) * 4;
    // Nothing reaches the buffer until every check has passed. The id set above lies between 1000
    // and 32996 in steps of 4: a hash remainder of 5 gives 1020, and any casing of the name gives
    // the same id.
    std::memcpy(buffer, &out, sizeof out);
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
    std::shared_ptr<ServiceObject> object;
    ServiceConfig config;
    // Only stop and interrogate need a right; any other control asks for none, passes Lookup and
    // then fails with ERROR_INVALID_SERVICE_CONTROL.
    DWORD needed = control == SERVICE_CONTROL_STOP ? SERVICE_STOP
                   : control == SERVICE_CONTROL_INTERROGATE ? SERVICE_INTERROGATE
                                                            : 0;
    if (DWORD rc = Lookup(service, needed, object, config))
        return Fail(rc);
    if (!status)
        return Fail(ERROR_INVALID_ADDRESS);
    if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_INTERROGATE)
        return Fail(ERROR_INVALID_SERVICE_CONTROL);
    ServiceStatus now;
    if (DWORD rc = Observe(object->name, now))
        return Fail(rc);
    *status = ReportedStatus(config, now);
    // The status is filled before the state checks, so a caller refused with
    // ERROR_SERVICE_NOT_ACTIVE or a pending state still receives the current status.
    if (now.state == SERVICE_STOPPED)
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    if (now.state != SERVICE_RUNNING)
        return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
    // Interrogating a running service only refreshes the status.
    if (control == SERVICE_CONTROL_INTERROGATE)
        return TRUE;
    std::vector<ServiceConfig> dependents;
    // A stop is refused while any dependant, direct or indirect, is in any state but stopped,
    // pending ones included; a dependant whose state cannot be read does not block it.
    CollectDependents(config.name, dependents);
    for (const auto& dependent : dependents) {
        ServiceStatus theirs;
        if (Observe(dependent.name, theirs) == ERROR_SUCCESS && theirs.state != SERVICE_STOPPED)
            return Fail(ERROR_DEPENDENT_SERVICES_RUNNING);
    }
    if (DWORD rc = BeginTransition(object->name, SERVICE_STOP_PENDING))
        return Fail(rc);
    // Read again so the returned status shows STOP_PENDING, or STOPPED at once when the service's
    // transition length is 0; this read's result is not checked.
    Observe(object->name, now);
    *status = ReportedStatus(config, now);
    return TRUE;
}

// The arguments are ignored, and each call starts with an empty chain.
BOOL StartServiceW(SC_HANDLE service, DWORD, LPCWSTR*) {
    std::shared_ptr<ServiceObject> object;
    ServiceConfig config;
    if (DWORD rc = Lookup(service, SERVICE_START, object, config))
        return Fail(rc);
    std::vector<std::u16string> chain;
    if (DWORD rc = Start(config, chain))
        return Fail(rc);
    return TRUE;
}

BOOL EnumDependentServicesW(SC_HANDLE service, DWORD serviceState, LPENUM_SERVICE_STATUSW services, DWORD bufSize,
                            LPDWORD bytesNeeded, LPDWORD servicesReturned) {
    std::shared_ptr<ServiceObject> object;
    ServiceConfig config;
    if (DWORD rc = Lookup(service, SERVICE_ENUMERATE_DEPENDENTS, object, config))
        return Fail(rc);
    if (!bytesNeeded || !servicesReturned)
        return Fail(ERROR_INVALID_ADDRESS);
    // The filter must be nonzero and may use only the SERVICE_ACTIVE and SERVICE_INACTIVE bits;
    // pending states count as active.
    if (serviceState == 0 || (serviceState & ~SERVICE_STATE_ALL))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<ServiceConfig> all;
    CollectDependents(config.name, all);
    std::vector<std::pair<ServiceConfig, SERVICE_STATUS>> chosen;
    std::size_t size = 0;
    // Dependants come in CollectDependents' order, deepest first; one whose state cannot be read
    // is left out.
    for (const auto& dependent : all) {
        ServiceStatus now;
        if (Observe(dependent.name, now) != ERROR_SUCCESS)
            continue;
        bool active = now.state != SERVICE_STOPPED;
        if (!((active && (serviceState & SERVICE_ACTIVE)) || (!active && (serviceState & SERVICE_INACTIVE))))
            continue;
        chosen.emplace_back(dependent, ReportedStatus(dependent, now));
        // Each record needs its struct plus both names in UTF-16 with terminators: name "Ab" and
        // display name "Abc" add (2 + 3 + 2) * 2 = 14 bytes.
        size += sizeof(ENUM_SERVICE_STATUSW) + (dependent.name.size() + dependent.displayName.size() + 2) * 2;
    }
    *servicesReturned = 0;
    *bytesNeeded = static_cast<DWORD>(size);
    // On ERROR_MORE_DATA only the count of 0 and the needed size are written; when no dependant
    // matches, the call succeeds even with a null buffer.
    if (size > bufSize || (size && !services))
        return Fail(ERROR_MORE_DATA);
    // The records first, then their texts, as the manager lays them out.
    auto* base = reinterpret_cast<BYTE*>(services);
    std::size_t textAt = chosen.size() * sizeof(ENUM_SERVICE_STATUSW);
    // Copies one text and its terminator to the next free offset and returns that address in the
    // caller's buffer, so every record points into the same block.
    auto put = [&](const std::u16string& text) {
        auto* at = reinterpret_cast<LPWSTR>(base + textAt);
        std::memcpy(at, text.c_str(), (text.size() + 1) * 2);
        textAt += (text.size() + 1) * 2;
        return at;
    };
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        ENUM_SERVICE_STATUSW record{};
        record.lpServiceName = put(chosen[i].first.name);
        record.lpDisplayName = put(chosen[i].first.displayName);
        record.ServiceStatus = chosen[i].second;
        std::memcpy(base + i * sizeof record, &record, sizeof record);
    }
    *servicesReturned = static_cast<DWORD>(chosen.size());
    return TRUE;
}

namespace platform {

// Stores configuration and initial state in one step; StoreService makes the checks.
DWORD InstallService(const ServiceDefinition& service) { return StoreService(service); }

// Returns 0 only when the configuration is missing or Observe fails; a configured service with no
// stored state reads as SERVICE_STOPPED. Unlike StoredState, this may finish a pending transition.
DWORD ServiceState(const std::u16string& name) {
    ServiceConfig config;
    ServiceStatus status;
    if (LoadConfig(name, config) != ERROR_SUCCESS || Observe(config.name, status) != ERROR_SUCCESS)
        return 0;
    return status.state;
}

// The cheap stored read decides unless the spooler is pending; only then does ServiceState observe
// it, which may complete the transition. No stored state (0) or running means reachable; stopped
// or still pending means not.
DWORD SpoolerReachable() {
    DWORD state = StoredState(kSpoolerService);
    if (state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING)
        state = ServiceState(kSpoolerService);
    return state == 0 || state == SERVICE_RUNNING ? ERROR_SUCCESS : RPC_S_SERVER_UNAVAILABLE;
}

} // namespace platform
