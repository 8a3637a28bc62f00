// Stopping, starting and checking the still-image service.
#include "setup_engine/still_image_service.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/win_errors.h"
#include "setup_engine/setup_system.h"

namespace {

// The service name that all three routines below open.
constexpr char16_t kStillImageService[] = u"stisvc";

// The handles a routine opened, closed on every way out.
class OpenedServices {
public:
    explicit OpenedServices(SystemCalls& calls) : calls_(calls) {}
    // Handles are closed in the reverse order of opening, so service handles go before the manager
    // they were opened from.
    ~OpenedServices() {
        for (auto it = handles_.rbegin(); it != handles_.rend(); ++it)
            calls_.CloseServiceHandle(*it);
    }
    OpenedServices(const OpenedServices&) = delete;
    OpenedServices& operator=(const OpenedServices&) = delete;

    // A null handle is not stored, and it is passed back so the caller can test it. This lets one
    // expression both open and keep a handle.
    ServiceHandle Keep(ServiceHandle handle) {
        if (handle)
            handles_.push_back(handle);
        return handle;
    }

private:
    SystemCalls& calls_;
    std::vector<ServiceHandle> handles_;
};

// Time left of a routine's budget that started at `start`.
class Budget {
public:
    // The budget starts counting when it is constructed, not when the first wait begins.
    Budget() : start_(GetTickCount64()) {}
    ULONGLONG Elapsed() const { return GetTickCount64() - start_; }
    bool Over() const { return Elapsed() > kServiceWaitLimitMs; }
    // A wait of `ms`, at least 1 and never past the end of the budget.
    DWORD Cut(DWORD ms) const {
        // Example: a hint of 0 gives 1 ms, and a hint of 5000 with 2000 ms left gives 2000. Once
        // the budget is spent, every wait is 1 ms.
        ULONGLONG left = Over() ? 0 : kServiceWaitLimitMs - Elapsed();
        return static_cast<DWORD>(std::clamp<ULONGLONG>(ms, 1, std::max<ULONGLONG>(left, 1)));
    }

private:
    ULONGLONG start_;
};

// Waits the service's hints until it reports stopped; false when a query
// fails or the budget is spent first.
bool WaitStopped(SystemCalls& calls, ServiceHandle service, ServiceStatus& status, const Budget& budget) {
    while (status.currentState != SERVICE_STOPPED) {
        if (budget.Over())
            return false;
        // A service that reports a wait hint of 0 is polled every millisecond until it stops or
        // the budget runs out.
        Sleep(budget.Cut(status.waitHint));
        if (!calls.QueryServiceStatus(service, status))
            return false;
    }
    return true;
}

// Only active dependants are stopped, one after another, each stopped and waited for before the
// next. The first one that fails ends the whole stop, and every dependant's handle is closed at
// the end of its own iteration.
bool StopDependants(SystemCalls& calls, ServiceHandle manager, ServiceHandle service, const Budget& budget) {
    std::vector<std::u16string> dependants;
    if (!calls.EnumDependentServices(service, SERVICE_ACTIVE, dependants))
        return false;
    for (const std::u16string& name : dependants) {
        OpenedServices opened(calls);
        ServiceHandle dependant = opened.Keep(calls.OpenService(manager, name, SERVICE_STOP | SERVICE_QUERY_STATUS));
        ServiceStatus status;
        if (!dependant || !calls.ControlService(dependant, SERVICE_CONTROL_STOP, status) ||
            !WaitStopped(calls, dependant, status, budget))
            return false;
    }
    return true;
}

} // namespace

void StopStillImageService() {
    // A single budget covers the dependants and the service itself, so slow dependants shorten the
    // service's own wait.
    Budget budget;
    SystemCalls& calls = SetupSystem();
    OpenedServices opened(calls);
    ServiceHandle manager = opened.Keep(calls.OpenServiceManager(SC_MANAGER_CONNECT));
    if (!manager)
        return;
    ServiceHandle service = opened.Keep(calls.OpenService(
        manager, kStillImageService, SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS));
    ServiceStatus status;
    if (!service || !calls.QueryServiceStatus(service, status))
        return;
    if (status.currentState == SERVICE_STOPPED)
        return;
    // A stop that is already under way is only waited for. No second stop is sent, and dependants
    // are left alone.
    if (status.currentState == SERVICE_STOP_PENDING) {
        WaitStopped(calls, service, status, budget);
        return;
    }
    if (!StopDependants(calls, manager, service, budget))
        return;
    // The wait happens only when the service accepted the stop; otherwise the routine returns
    // without waiting.
    if (calls.ControlService(service, SERVICE_CONTROL_STOP, status))
        WaitStopped(calls, service, status, budget);
}

void StartStillImageService() {
    SystemCalls& calls = SetupSystem();
    OpenedServices opened(calls);
    ServiceHandle manager = opened.Keep(calls.OpenServiceManager(SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return;
    ServiceHandle service = opened.Keep(calls.OpenService(manager, kStillImageService, SERVICE_ALL_ACCESS));
    if (!service)
        return;
    // If the service is already running, that counts as started, and the routine goes on to watch
    // its state.
    if (!calls.StartService(service) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
        return;
    ServiceStatus status;
    if (!calls.QueryServiceStatus(service, status))
        return;
    // Waits while the service reports progress through its check point, but
    // never longer than the budget, however long it keeps reporting.
    Budget budget;
    ULONGLONG lastProgress = GetTickCount64();
    DWORD checkPoint = status.checkPoint;
    while (status.currentState == SERVICE_START_PENDING && !budget.Over()) {
        // Waits a tenth of the hint, kept between 1 and 10 seconds. For example, a hint of 30000
        // gives 3000 ms and a hint of 0 gives 1000 ms, both cut to what is left of the budget.
        Sleep(budget.Cut(std::clamp<DWORD>(status.waitHint / 10, 1000, 10000)));
        if (!calls.QueryServiceStatus(service, status))
            break;
        if (status.checkPoint > checkPoint) {
            checkPoint = status.checkPoint;
            lastProgress = GetTickCount64();
        } else if (GetTickCount64() - lastProgress > status.waitHint) {
            break;
        }
    }
}

// Returns 0 only when the service does not exist or is disabled, and 1 otherwise. That includes
// failed calls and a service that is not stopped.
int EnsureStillImageService() {
    SystemCalls& calls = SetupSystem();
    OpenedServices opened(calls);
    ServiceHandle manager = opened.Keep(calls.OpenServiceManager(GENERIC_EXECUTE));
    if (!manager)
        return 1;
    ServiceHandle service =
        opened.Keep(calls.OpenService(manager, kStillImageService, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!service)
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? 0 : 1;
    ServiceStatus status;
    // Only a service reported as stopped is started. Running, pending or unreadable states return
    // at once.
    if (!calls.QueryServiceStatus(service, status) || status.currentState != SERVICE_STOPPED)
        return 1;
    if (!calls.StartService(service))
        return GetLastError() == ERROR_SERVICE_DISABLED ? 0 : 1;
    Budget budget;
    // Polls until the service leaves the start-pending state or the budget runs out. The final
    // state does not change the result.
    do {
        if (!calls.QueryServiceStatus(service, status))
            break;
        if (status.currentState != SERVICE_START_PENDING)
            break;
        Sleep(budget.Cut(status.waitHint));
    } while (!budget.Over());
    return 1;
}
