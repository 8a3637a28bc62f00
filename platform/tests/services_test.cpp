/*
 * Drives the service control calls against five services installed into a temporary machine under
 * a virtual clock, and checks that the print spooler's calls follow the spooler's state. SetUp
 * fixes the clock before installing, so transitions are timed from a known instant, and opens one
 * manager handle that every test and helper shares; TearDown closes it and restores the real
 * clock. The tests cover a scripted run of starts, stops and waits, the required-size protocol of
 * the query calls, stored states inside a write batch with undone work, and the order dependants
 * are listed in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../src/machine/machine_db.h"
#include "../src/services/service_store.h"
#include "platform/clock.h"
#include "platform/machine_batch.h"
#include "platform/services.h"
#include "platform/spooler.h"
#include "platform_testing/temp_machine.h"

using namespace platform;

namespace {

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseVirtualClock(SYSTEMTIME{2024, 3, 0, 4, 9, 0, 0, 0});
        // ASSERT inside the lambda returns only from the lambda, so a failed install is recorded
        // but SetUp carries on.
        auto add = [](ServiceDefinition s) { ASSERT_EQ(InstallService(s), ERROR_SUCCESS); };
        // Spooler depends on "RPCSS" while the service is installed as "RpcSs", so dependency
        // names match without case. The last field acts as the transition time: Fax's 1500 is the
        // 1000 ms plus 500 ms its stop takes below.
        add({u"Spooler",
             u"Print Spooler",
             u"%SystemRoot%\\System32\\spoolsv.exe",
             SERVICE_WIN32_OWN_PROCESS,
             SERVICE_AUTO_START,
             {u"RPCSS"},
             SERVICE_RUNNING,
             2000});
        add({u"RpcSs",
             u"Remote Procedure Call (RPC)",
             u"svchost.exe",
             SERVICE_WIN32_SHARE_PROCESS,
             SERVICE_AUTO_START,
             {},
             SERVICE_RUNNING,
             500});
        add({u"Fax",
             u"Fax",
             u"fxssvc.exe",
             SERVICE_WIN32_OWN_PROCESS,
             SERVICE_DEMAND_START,
             {u"Spooler"},
             SERVICE_RUNNING,
             1500});
        add({u"Dormant",
             u"Disabled service",
             u"dormant.exe",
             SERVICE_WIN32_OWN_PROCESS,
             SERVICE_DISABLED,
             {},
             SERVICE_STOPPED,
             1000});
        // Depends on the disabled Dormant, which makes its start fail with a dependency error in
        // the step table.
        add({u"NeedsDormant",
             u"Depends on a disabled one",
             u"n.exe",
             SERVICE_WIN32_OWN_PROCESS,
             SERVICE_DEMAND_START,
             {u"Dormant"},
             SERVICE_STOPPED,
             1000});
        manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        CloseServiceHandle(manager);
        UseRealClock();
    }

    // Asks for every right the tests use; a failed open is recorded with its error and still
    // returned as null.
    SC_HANDLE open(const char16_t* name) {
        SC_HANDLE h =
            OpenServiceW(manager, name,
                         SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS);
        EXPECT_NE(h, nullptr) << GetLastError();
        return h;
    }

    SERVICE_STATUS query(const char16_t* name) {
        SC_HANDLE h = open(name);
        SERVICE_STATUS s{};
        EXPECT_TRUE(QueryServiceStatus(h, &s));
        CloseServiceHandle(h);
        return s;
    }

    platform_testing::TempMachine machine;
    SC_HANDLE manager = nullptr;
};

enum class Op { Start, Stop, Wait };

struct Step {
    Op op;
    const char16_t* service;
    DWORD error;      // 0: the call succeeds
    DWORD stateAfter; // state of `service` after the step
    DWORD checkPoint; // its check point after the step
    DWORD waitMs = 0; // for Op::Wait
    // Whether EnumPrintersW should reach the spooler after the step; false while the spooler is
    // stopped or still starting.
    bool spoolerAnswers = true;
};

TEST_F(ServicesTest, TransitionsFollowTheVirtualClock) {
    // Each step starts from the state the earlier ones left, so the order matters. After the 2000
    // ms wait for the spooler, Fax also reports running with no wait of its own.
    const std::vector<Step> steps = {
        // A running service with a running dependant does not stop.
        {Op::Stop, u"Spooler", ERROR_DEPENDENT_SERVICES_RUNNING, SERVICE_RUNNING, 0},
        {Op::Stop, u"Fax", 0, SERVICE_STOP_PENDING, 1},
        {Op::Stop, u"Fax", ERROR_SERVICE_CANNOT_ACCEPT_CTRL, SERVICE_STOP_PENDING, 1},
        {Op::Wait, u"Fax", 0, SERVICE_STOP_PENDING, 2, 1000},
        {Op::Wait, u"Fax", 0, SERVICE_STOPPED, 0, 500},
        {Op::Stop, u"Fax", ERROR_SERVICE_NOT_ACTIVE, SERVICE_STOPPED, 0},
        // The spooler stops once its dependant has; meanwhile its API is gone.
        {Op::Stop, u"Spooler", 0, SERVICE_STOP_PENDING, 1, 0, false},
        {Op::Wait, u"Spooler", 0, SERVICE_STOPPED, 0, 2000, false},
        {Op::Start, u"Dormant", ERROR_SERVICE_DISABLED, SERVICE_STOPPED, 0, 0, false},
        {Op::Start, u"NeedsDormant", ERROR_SERVICE_DEPENDENCY_FAIL, SERVICE_STOPPED, 0, 0, false},
        // Starting the dependant starts the spooler first.
        {Op::Start, u"Fax", 0, SERVICE_START_PENDING, 1, 0, false},
        {Op::Start, u"Spooler", ERROR_SERVICE_ALREADY_RUNNING, SERVICE_START_PENDING, 1, 0, false},
        {Op::Wait, u"Spooler", 0, SERVICE_RUNNING, 0, 2000, true},
        {Op::Wait, u"Fax", 0, SERVICE_RUNNING, 0, 0, true},
        {Op::Start, u"Fax", ERROR_SERVICE_ALREADY_RUNNING, SERVICE_RUNNING, 0, 0, true},
    };
    int index = 0;
    for (const auto& step : steps) {
        // Tags each failure with its step index, since all steps share one test body.
        SCOPED_TRACE("step " + std::to_string(index++));
        SC_HANDLE h = open(step.service);
        SetLastError(0xdeadbeef);
        BOOL ok = TRUE;
        SERVICE_STATUS status{};
        // Wait steps make no call and leave ok TRUE; they only let the virtual clock run for
        // waitMs.
        if (step.op == Op::Start)
            ok = StartServiceW(h, 0, nullptr);
        else if (step.op == Op::Stop)
            ok = ControlService(h, SERVICE_CONTROL_STOP, &status);
        else
            Sleep(step.waitMs);
        EXPECT_EQ(ok, step.error == 0);
        if (step.error)
            EXPECT_EQ(GetLastError(), step.error);
        ASSERT_TRUE(QueryServiceStatus(h, &status));
        EXPECT_EQ(status.dwCurrentState, step.stateAfter);
        EXPECT_EQ(status.dwCheckPoint, step.checkPoint);
        bool pending = step.stateAfter == SERVICE_START_PENDING || step.stateAfter == SERVICE_STOP_PENDING;
        // Pending states report a 1000 ms wait hint, settled states 0; with a 1500 ms stop, check
        // point 2 shows after the first 1000 ms.
        EXPECT_EQ(status.dwWaitHint, pending ? 1000u : 0u);
        CloseServiceHandle(h);

        DWORD needed = 0, returned = 0;
        SetLastError(0xdeadbeef);
        // Without a buffer a running spooler either succeeds with no printers or asks for a larger
        // buffer; otherwise the call fails as unreachable.
        BOOL answered = EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
        if (step.spoolerAnswers)
            EXPECT_TRUE(answered || GetLastError() == ERROR_INSUFFICIENT_BUFFER) << GetLastError();
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    }
}

TEST_F(ServicesTest, OpeningAndQueryingFollowTheSizeProtocol) {
    SetLastError(0xdeadbeef);
    EXPECT_EQ(OpenServiceW(manager, u"NoSuchService", SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
    // Only the local machine is served; naming another machine fails as if its server were
    // unreachable.
    EXPECT_EQ(OpenSCManagerW(u"\\\\OTHER-PC", nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));

    // Names compare without case; rights not asked for are refused.
    SC_HANDLE readOnly = OpenServiceW(manager, u"SPOOLER", SERVICE_QUERY_STATUS);
    ASSERT_NE(readOnly, nullptr);
    SERVICE_STATUS status{};
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(ControlService(readOnly, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // One byte larger than the structure, so the one-over size in the loop stays inside the array.
    BYTE buffer[sizeof(SERVICE_STATUS_PROCESS) + 1] = {};
    // Sizes one short, exact and one over: needed is reported each time, and only the short size
    // fails.
    for (DWORD size : {DWORD{sizeof(SERVICE_STATUS_PROCESS) - 1}, DWORD{sizeof(SERVICE_STATUS_PROCESS)},
                       DWORD{sizeof(SERVICE_STATUS_PROCESS) + 1}}) {
        DWORD needed = 0;
        SetLastError(0xdeadbeef);
        BOOL ok = QueryServiceStatusEx(readOnly, SC_STATUS_PROCESS_INFO, buffer, size, &needed);
        EXPECT_EQ(needed, sizeof(SERVICE_STATUS_PROCESS));
        EXPECT_EQ(ok, size >= sizeof(SERVICE_STATUS_PROCESS));
        if (!ok)
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    SERVICE_STATUS_PROCESS process;
    // Copied out rather than cast because a byte array need not be aligned for the structure; it
    // holds the result of the last, successful call.
    std::memcpy(&process, buffer, sizeof process);
    EXPECT_EQ(process.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(process.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_NE(process.dwProcessId, 0u);
    CloseServiceHandle(readOnly);
}

// Inside a write batch the stored state is kept between reads: a state
// written, or a write undone, shows at the next read.
TEST_F(ServicesTest, StoredStatesInABatchFollowWritesAndUndoneWrites) {
    ServiceDefinition spooler{u"Spooler",         u"Print Spooler",
                              u"spoolsv.exe",     SERVICE_WIN32_OWN_PROCESS,
                              SERVICE_AUTO_START, {},
                              SERVICE_RUNNING,    2000};
    auto install = [&](DWORD state) {
        spooler.state = state;
        return InstallService(spooler);
    };
    // While the batch is open, stored states written through InstallService are read back at once,
    // as the checks before End show.
    MachineWriteBatch batch;
    EXPECT_EQ(services::StoredState(u"Spooler"), static_cast<DWORD>(SERVICE_RUNNING));
    ASSERT_EQ(install(SERVICE_STOPPED), ERROR_SUCCESS);
    EXPECT_EQ(services::StoredState(u"Spooler"), static_cast<DWORD>(SERVICE_STOPPED));
    // Running again inside work that is then undone: read there, gone after.
    DWORD undone = machine_db::Transact(machine_db::Access::Write, [&](machine_db::Connection&) -> DWORD {
        if (install(SERVICE_RUNNING) != ERROR_SUCCESS || services::StoredState(u"Spooler") != SERVICE_RUNNING)
            return ERROR_INVALID_DATA;
        return ERROR_CANCELLED;
    });
    EXPECT_EQ(undone, static_cast<DWORD>(ERROR_CANCELLED));
    EXPECT_EQ(services::StoredState(u"Spooler"), static_cast<DWORD>(SERVICE_STOPPED));
    // What the spooler's calls answer follows.
    DWORD needed = 0, returned = 0;
    SetLastError(0xdeadbeef);
    // The stored state is now stopped, so the printer call fails as unreachable even though
    // nothing was stopped through the control calls.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    ASSERT_EQ(install(SERVICE_RUNNING), ERROR_SUCCESS);
    EXPECT_EQ(services::StoredState(u"Spooler"), static_cast<DWORD>(SERVICE_RUNNING));
    // The running state written inside the batch remains after End succeeds.
    EXPECT_EQ(batch.End(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(services::StoredState(u"Spooler"), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(ServicesTest, DependantsAreListedInStoppingOrder) {
    SC_HANDLE rpc = open(u"RpcSs");
    // Starting at 7 lets the check below prove the failing call reset it to 0.
    DWORD needed = 0, returned = 7;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(EnumDependentServicesW(rpc, SERVICE_ACTIVE, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(returned, 0u);
    // Sized in bytes by needed, not by a count of structures.
    std::vector<BYTE> buffer(needed);
    auto* list = reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data());
    ASSERT_TRUE(EnumDependentServicesW(rpc, SERVICE_ACTIVE, list, needed, &needed, &returned));
    ASSERT_EQ(returned, 2u);
    // Fax depends on Spooler, which depends on RpcSs, so Fax comes first: each dependant precedes
    // the service it needs, the order for stopping them.
    EXPECT_EQ(std::u16string(list[0].lpServiceName), u"Fax");
    EXPECT_EQ(std::u16string(list[1].lpServiceName), u"Spooler");
    EXPECT_EQ(std::u16string(list[1].lpDisplayName), u"Print Spooler");
    EXPECT_EQ(list[1].ServiceStatus.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    // Nothing inactive depends on it.
    ASSERT_TRUE(EnumDependentServicesW(rpc, SERVICE_INACTIVE, list, needed, &needed, &returned));
    EXPECT_EQ(returned, 0u);
    CloseServiceHandle(rpc);
}

} // namespace
