// The services family's state: configuration in the registry, running
// state in the machine database. Every function runs inside a machine_db
// transaction (joined when one is open) and returns a Windows error code.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace platform::services {

inline constexpr const char16_t* kServicesKey = u"SYSTEM\\CurrentControlSet\\Services";

struct ServiceConfig {
    std::u16string name; // as stored
    std::u16string displayName;
    DWORD type = SERVICE_WIN32_SHARE_PROCESS;
    DWORD startType = SERVICE_DEMAND_START;
    std::vector<std::u16string> dependencies;
};

struct ServiceStatus {
    DWORD state = SERVICE_STOPPED;
    DWORD checkPoint = 0;
    DWORD waitHint = 0;
};

// ERROR_SERVICE_DOES_NOT_EXIST when the machine has no such service.
DWORD LoadConfig(const std::u16string& name, ServiceConfig& config);
// Names of every configured service.
std::vector<std::u16string> ServiceNames();

// The state as of now: a pending transition that has run its time ends here.
DWORD Observe(const std::u16string& name, ServiceStatus& status);
// The state last stored, without moving a transition on: 0 when the
// service has no state (a machine without it). One read, for hot paths.
DWORD StoredState(const std::u16string& name);
// Moves a stopped service to START_PENDING or a running one to STOP_PENDING.
DWORD BeginTransition(const std::u16string& name, DWORD pendingState);

DWORD StoreService(const ServiceDefinition& service);

// Status record as the API reports it.
SERVICE_STATUS ReportedStatus(const ServiceConfig& config, const ServiceStatus& status);

} // namespace platform::services
