// The service control manager of the machine. A service's configuration
// lives where Windows keeps it (HKLM\SYSTEM\CurrentControlSet\Services\<name>:
// Start, Type, ImagePath, DisplayName, DependOnService); its running state
// lives in the machine database, so every process sees one state.
//
// Starting and stopping take time: a service passes through START_PENDING
// or STOP_PENDING for its transition time, reporting a wait hint and a
// growing check point, and reaches RUNNING or STOPPED once that much time
// has passed on the platform clock (virtual in tests: Sleep moves it). Under
// the virtual clock each process has its own time, so a transition moves
// on only with the time that passes in the process that watches it.
#pragma once

#include <string>
#include <vector>

#include "platform/handles.h"
#include "platform/win_errors.h"
#include "platform/win_types.h"

ZERUV_DECLARE_HANDLE(SC_HANDLE);
using LPSC_HANDLE = SC_HANDLE*;

#define ERROR_DEPENDENT_SERVICES_RUNNING 1051L
#define ERROR_INVALID_SERVICE_CONTROL 1052L
#define ERROR_SERVICE_REQUEST_TIMEOUT 1053L
#define ERROR_SERVICE_ALREADY_RUNNING 1056L
#define ERROR_SERVICE_DISABLED 1058L
#define ERROR_CIRCULAR_DEPENDENCY 1059L
#define ERROR_SERVICE_CANNOT_ACCEPT_CTRL 1061L
#define ERROR_SERVICE_NOT_ACTIVE 1062L
#define ERROR_DATABASE_DOES_NOT_EXIST 1065L
#define ERROR_SERVICE_DEPENDENCY_FAIL 1068L
#define ERROR_SERVICE_MARKED_FOR_DELETE 1072L
#define ERROR_SERVICE_EXISTS 1073L
#define ERROR_SERVICE_DEPENDENCY_DELETED 1075L
#define RPC_S_SERVER_UNAVAILABLE 1722L
#ifndef ERROR_INVALID_ADDRESS
#define ERROR_INVALID_ADDRESS 487L
#endif

#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_CREATE_SERVICE 0x0002
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004
#define SC_MANAGER_ALL_ACCESS 0xF003F

#define SERVICE_QUERY_CONFIG 0x0001
#define SERVICE_CHANGE_CONFIG 0x0002
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_PAUSE_CONTINUE 0x0040
#define SERVICE_INTERROGATE 0x0080
#define SERVICE_ALL_ACCESS 0xF01FF
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#endif

#define SERVICE_KERNEL_DRIVER 0x00000001
#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020

#define SERVICE_BOOT_START 0
#define SERVICE_SYSTEM_START 1
#define SERVICE_AUTO_START 2
#define SERVICE_DEMAND_START 3
#define SERVICE_DISABLED 4

#define SERVICE_STOPPED 1
#define SERVICE_START_PENDING 2
#define SERVICE_STOP_PENDING 3
#define SERVICE_RUNNING 4
#define SERVICE_CONTINUE_PENDING 5
#define SERVICE_PAUSE_PENDING 6
#define SERVICE_PAUSED 7

#define SERVICE_ACCEPT_STOP 0x00000001

#define SERVICE_CONTROL_STOP 0x00000001
#define SERVICE_CONTROL_INTERROGATE 0x00000004

#define SERVICE_ACTIVE 0x00000001
#define SERVICE_INACTIVE 0x00000002
#define SERVICE_STATE_ALL 0x00000003

enum SC_STATUS_TYPE { SC_STATUS_PROCESS_INFO = 0 };

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
using LPSERVICE_STATUS = SERVICE_STATUS*;

struct SERVICE_STATUS_PROCESS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
    DWORD dwProcessId;
    DWORD dwServiceFlags;
};
using LPSERVICE_STATUS_PROCESS = SERVICE_STATUS_PROCESS*;

struct ENUM_SERVICE_STATUSW {
    LPWSTR lpServiceName;
    LPWSTR lpDisplayName;
    SERVICE_STATUS ServiceStatus;
};
using LPENUM_SERVICE_STATUSW = ENUM_SERVICE_STATUSW*;

// A null or empty machine name, or this computer's, is this machine; another
// machine is not reachable (RPC_S_SERVER_UNAVAILABLE).
SC_HANDLE OpenSCManagerW(LPCWSTR machineName, LPCWSTR databaseName, DWORD desiredAccess);
// ERROR_SERVICE_DOES_NOT_EXIST for a name the machine has no service of.
SC_HANDLE OpenServiceW(SC_HANDLE manager, LPCWSTR serviceName, DWORD desiredAccess);
BOOL CloseServiceHandle(SC_HANDLE handle);
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufSize,
                          LPDWORD bytesNeeded);
// STOP: ERROR_SERVICE_NOT_ACTIVE when stopped, ERROR_SERVICE_CANNOT_ACCEPT_CTRL
// while pending, ERROR_DEPENDENT_SERVICES_RUNNING while a dependant is not stopped.
BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
// Starts stopped dependencies first. ERROR_SERVICE_DISABLED,
// ERROR_SERVICE_ALREADY_RUNNING (running or start pending),
// ERROR_SERVICE_DEPENDENCY_FAIL (a dependency is disabled),
// ERROR_SERVICE_DEPENDENCY_DELETED (a dependency does not exist).
BOOL StartServiceW(SC_HANDLE service, DWORD argCount, LPCWSTR* args);
// Every service that depends on this one, directly or not, in an order in
// which they can be stopped (dependants of a dependant come first).
BOOL EnumDependentServicesW(SC_HANDLE service, DWORD serviceState, LPENUM_SERVICE_STATUSW services, DWORD bufSize,
                            LPDWORD bytesNeeded, LPDWORD servicesReturned);

namespace platform {

// A service as a fixture lays it into the machine.
struct ServiceDefinition {
    std::u16string name;
    std::u16string displayName;
    std::u16string imagePath;
    DWORD type = SERVICE_WIN32_SHARE_PROCESS;
    DWORD startType = SERVICE_AUTO_START;
    std::vector<std::u16string> dependencies;
    DWORD state = SERVICE_RUNNING;  // SERVICE_RUNNING or SERVICE_STOPPED
    DWORD transitionMs = 2000;      // time a start or a stop takes
};

// Adds or replaces a service; a Windows error code.
DWORD InstallService(const ServiceDefinition& service);
// The current state of a service (SERVICE_STOPPED...), 0 when it does not exist.
DWORD ServiceState(const std::u16string& name);

// The print spooler's service. Its API answers RPC_S_SERVER_UNAVAILABLE
// while the service exists and does not run; a machine without the service
// has its spooler always there.
inline constexpr const char16_t* kSpoolerService = u"Spooler";
// ERROR_SUCCESS when the spooler answers calls, else RPC_S_SERVER_UNAVAILABLE.
DWORD SpoolerReachable();

} // namespace platform
