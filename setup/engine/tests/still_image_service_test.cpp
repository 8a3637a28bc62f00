/*
 * Drives the still-image service helpers against a scripted service manager on a virtual clock, so
 * waits cost no real time and Timed can measure them exactly. StillImageServiceTest lays out the
 * baseline machine and replaces stisvc through Redefine to set its state, start type and
 * transition time. StillImageServiceFaultTest instead uses a FakeSystemCalls whose per-service
 * fields script refusals, wait hints and stalled checkpoints. Both fixtures restore the real clock
 * in their destructors. Bounded waits must end at kServiceWaitLimitMs, at most one millisecond
 * past it.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "fake_system_calls.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/system_info.h"
#include "platform_testing/windows_baseline.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/still_image_service.h"

using namespace engine_test;

namespace {

// A transition time that never completes, for FakeService fields. kForever is the DWORD form
// passed to Redefine.
constexpr ULONGLONG kNever = ~0ull;
constexpr DWORD kForever = 0xFFFFFFFFu;

// Virtual milliseconds the call took.
template <class F> ULONGLONG Timed(F call) {
    // Reads the virtual clock, so a call that never waits measures 0.
    ULONGLONG start = GetTickCount64();
    call();
    return GetTickCount64() - start;
}

// The still-image service as the baseline machine has it: running, with the
// events service depending on it.
class StillImageServiceTest : public EngineTest {
protected:
    StillImageServiceTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        EXPECT_EQ(platform_testing::LayBaselineWindows(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    ~StillImageServiceTest() override { platform::UseRealClock(); }

    // Replaces the service with one in `state` whose transitions take `ms`.
    static void Redefine(DWORD state, DWORD ms, DWORD startType = SERVICE_AUTO_START) {
        // Installing under the existing name replaces the baseline stisvc. RpcSs stays its
        // dependency, and the last field is how long each state change takes.
        platform::ServiceDefinition stisvc{u"stisvc", u"Windows Image Acquisition (WIA)", u"svchost.exe -k imgsvc",
                                           SERVICE_WIN32_SHARE_PROCESS, startType, {u"RpcSs"}, state, ms};
        ASSERT_EQ(platform::InstallService(stisvc), static_cast<DWORD>(ERROR_SUCCESS));
    }
    static DWORD Stisvc() { return platform::ServiceState(u"stisvc"); }
};

TEST_F(StillImageServiceTest, StopsDependantsFirstThenTheService) {
    // The manager refuses to stop a service while a dependant runs, so both
    // ending stopped shows the order.
    ULONGLONG took = Timed(StopStillImageService);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(platform::ServiceState(u"WiaRpc"), static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(platform::ServiceState(u"RpcSs"), static_cast<DWORD>(SERVICE_RUNNING));
    // A finished stop must also stay within the wait limit.
    EXPECT_LE(took, kServiceWaitLimitMs);
}

TEST_F(StillImageServiceTest, StopWaitsNoLongerThanItsLimit) {
    // With kForever the service stays stop-pending, and the helper gives up once the limit has
    // passed.
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_RUNNING, kForever));
    ULONGLONG took = Timed(StopStillImageService);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_GE(took, kServiceWaitLimitMs);
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
}

TEST_F(StillImageServiceTest, StopOfAStoppedServiceChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, 1500));
    // A service that is already stopped gets no request, and no virtual time passes.
    EXPECT_EQ(Timed(StopStillImageService), 0u);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_STOPPED));
}

TEST_F(StillImageServiceTest, StartWaitsForRunning) {
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, 1500));
    ULONGLONG took = Timed(StartStillImageService);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_RUNNING));
    // Starting must stay within the limit when the service reaches running in 1500 ms.
    EXPECT_LE(took, kServiceWaitLimitMs);
    // A running service counts as started; nothing waits.
    EXPECT_EQ(Timed(StartStillImageService), 0u);
}

TEST_F(StillImageServiceTest, StartWaitIsBoundedEvenWhileTheServiceReportsProgress) {
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, kForever));
    ULONGLONG took = Timed(StartStillImageService);
    // The checkpoint keeps advancing here, but the start wait still ends at the limit.
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_START_PENDING));
    EXPECT_GE(took, kServiceWaitLimitMs);
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
}

TEST_F(StillImageServiceTest, EnsureStartsAStoppedServiceUnlessItIsDisabledOrMissing) {
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, 1500));
    // Returns 1 when the service runs or could be started, and 0 when it is disabled. A second
    // call on a running service also gives 1.
    EXPECT_EQ(EnsureStillImageService(), 1);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(EnsureStillImageService(), 1);

    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, 1500, SERVICE_DISABLED));
    EXPECT_EQ(EnsureStillImageService(), 0);
    EXPECT_EQ(Stisvc(), static_cast<DWORD>(SERVICE_STOPPED));
}

TEST_F(EngineTest, EnsureTakesAMissingServiceAsUnusable) {
    // ServiceState reports 0 for a service that does not exist.
    EXPECT_EQ(platform::ServiceState(u"stisvc"), 0u); // a machine without it
    EXPECT_EQ(EnsureStillImageService(), 0);
}

TEST_F(StillImageServiceTest, EnsureWaitIsBounded) {
    ASSERT_NO_FATAL_FAILURE(Redefine(SERVICE_STOPPED, kForever));
    // The wait ends at the limit, yet the result is still 1, so a service that is still starting
    // counts as usable.
    ULONGLONG took = Timed([] { EXPECT_EQ(EnsureStillImageService(), 1); });
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
}

TEST_F(EngineTest, RebootAsksForAForcedRestart) {
    // Exactly one shutdown request with reboot and force flags, and the helper reports 1.
    EXPECT_EQ(RebootSystem(), 1);
    auto requests = platform::ShutdownRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCE));
}

// Failures the machine cannot play, through stand-in system calls.
class StillImageServiceFaultTest : public EngineTest {
protected:
    StillImageServiceFaultTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        // stisvc is added with default fields, which the tests below treat as a running service.
        calls.services[u"stisvc"] = {};
    }
    ~StillImageServiceFaultTest() override { platform::UseRealClock(); }

    FakeService& Stisvc() { return calls.services[u"stisvc"]; }
    FakeSystemCalls calls;
};

TEST_F(StillImageServiceFaultTest, ADependantThatRefusesEndsTheStop) {
    calls.services[u"stubborn"] = {};
    // A dependant that refuses to stop ends the whole stop. stisvc is never asked to stop, and
    // every handle opened is closed again.
    calls.services[u"stubborn"].refusesStop = true;
    Stisvc().dependants = {u"stubborn"};
    StopStillImageService();
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(Stisvc().stopRequests, 0);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceFaultTest, StopWaitIgnoresAHintPastTheLimit) {
    Stisvc().stopTakesMs = kNever;
    // A 60-second wait hint is not honoured, and the wait still ends at the limit.
    Stisvc().waitHint = 60'000;
    ULONGLONG took = Timed(StopStillImageService);
    EXPECT_GE(took, kServiceWaitLimitMs);
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceFaultTest, StartGivesUpWhenProgressStops) {
    Stisvc().state = SERVICE_STOPPED;
    Stisvc().startTakesMs = kNever;
    // A checkpoint that never grows is read as no progress.
    Stisvc().checkPointGrows = false;
    Stisvc().waitHint = 500;
    ULONGLONG took = Timed(StartStillImageService);
    EXPECT_EQ(took, 1000u); // one wait of at least a second, then no progress past the hint
}

TEST_F(StillImageServiceFaultTest, EnsureWithoutTheManager) {
    // When the manager cannot be opened, the helper reports the service as usable and leaves no
    // handle open.
    calls.managerOpens = false;
    EXPECT_EQ(EnsureStillImageService(), 1);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceFaultTest, RebootNeedsTheVersionAndThePrivilege) {
    // Either an unreadable token or an unreadable version gives 0, and no exit is requested.
    calls.tokenReadable = false;
    EXPECT_EQ(RebootSystem(), 0);
    calls.tokenReadable = true;
    calls.versionReadable = false;
    EXPECT_EQ(RebootSystem(), 0);
    EXPECT_TRUE(calls.exitRequests.empty());
}

} // namespace
