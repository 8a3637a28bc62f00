#include <gtest/gtest.h>

#include "engine_test_support.h"
#include "fake_system_calls.h"
#include "platform/clock.h"
#include "setup_engine/cleanup.h"
#include "setup_engine/still_image_service.h"

using namespace engine_test;

namespace {

constexpr ULONGLONG kNever = ~0ull;

class StillImageServiceTest : public EngineTest {
protected:
    StillImageServiceTest() {
        platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 15, 9, 0, 0, 0});
        calls.services[u"stisvc"] = {};
    }
    ~StillImageServiceTest() override { platform::UseRealClock(); }

    FakeService& Stisvc() { return calls.services[u"stisvc"]; }
    // Virtual milliseconds the call took.
    template <class F> ULONGLONG Timed(F call) {
        ULONGLONG start = GetTickCount64();
        call();
        return GetTickCount64() - start;
    }

    FakeSystemCalls calls;
};

TEST_F(StillImageServiceTest, StopsDependantsFirstThenTheService) {
    calls.services[u"scanhelper"] = {};
    calls.services[u"stopped"] = {};
    calls.services[u"stopped"].state = SERVICE_STOPPED;
    Stisvc().dependants = {u"scanhelper", u"stopped"};
    ULONGLONG took = Timed(StopStillImageService);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(calls.stopOrder, (std::vector<std::u16string>{u"scanhelper", u"stisvc"}));
    EXPECT_EQ(calls.services[u"stopped"].stopRequests, 0);
    EXPECT_LE(took, kServiceWaitLimitMs);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceTest, StopWaitsNoLongerThanItsLimit) {
    Stisvc().stopTakesMs = kNever;
    Stisvc().waitHint = 60'000; // a hint far past the limit does not stretch it
    ULONGLONG took = Timed(StopStillImageService);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_STOP_PENDING));
    EXPECT_GE(took, kServiceWaitLimitMs);
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceTest, StopOfAStoppedServiceChangesNothing) {
    Stisvc().state = SERVICE_STOPPED;
    EXPECT_EQ(Timed(StopStillImageService), 0u);
    EXPECT_EQ(Stisvc().stopRequests, 0);
}

TEST_F(StillImageServiceTest, ADependantThatRefusesEndsTheStop) {
    calls.services[u"stubborn"] = {};
    calls.services[u"stubborn"].refusesStop = true;
    Stisvc().dependants = {u"stubborn"};
    StopStillImageService();
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(Stisvc().stopRequests, 0);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceTest, StartWaitsForRunning) {
    Stisvc().state = SERVICE_STOPPED;
    ULONGLONG took = Timed(StartStillImageService);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_LE(took, kServiceWaitLimitMs);
    EXPECT_EQ(calls.openHandles, 0);
    // A running service counts as started; nothing waits.
    EXPECT_EQ(Timed(StartStillImageService), 0u);
}

TEST_F(StillImageServiceTest, StartWaitIsBoundedEvenWhileTheServiceReportsProgress) {
    Stisvc().state = SERVICE_STOPPED;
    Stisvc().startTakesMs = kNever;
    Stisvc().waitHint = 30'000;
    ULONGLONG took = Timed(StartStillImageService);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_START_PENDING));
    EXPECT_GE(took, kServiceWaitLimitMs);
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
}

TEST_F(StillImageServiceTest, StartGivesUpWhenProgressStops) {
    Stisvc().state = SERVICE_STOPPED;
    Stisvc().startTakesMs = kNever;
    Stisvc().checkPointGrows = false;
    Stisvc().waitHint = 500;
    ULONGLONG took = Timed(StartStillImageService);
    EXPECT_EQ(took, 1000u); // one wait of at least a second, then no progress past the hint
}

TEST_F(StillImageServiceTest, EnsureStartsAStoppedServiceUnlessItIsDisabledOrMissing) {
    Stisvc().state = SERVICE_STOPPED;
    EXPECT_EQ(EnsureStillImageService(), 1);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(EnsureStillImageService(), 1);
    EXPECT_EQ(Stisvc().startRequests, 1);

    Stisvc().state = SERVICE_STOPPED;
    Stisvc().disabled = true;
    EXPECT_EQ(EnsureStillImageService(), 0);
    EXPECT_EQ(Stisvc().state, static_cast<DWORD>(SERVICE_STOPPED));

    calls.services.clear();
    EXPECT_EQ(EnsureStillImageService(), 0);
    calls.managerOpens = false;
    EXPECT_EQ(EnsureStillImageService(), 1);
    EXPECT_EQ(calls.openHandles, 0);
}

TEST_F(StillImageServiceTest, EnsureWaitIsBounded) {
    Stisvc().state = SERVICE_STOPPED;
    Stisvc().startTakesMs = kNever;
    ULONGLONG took = Timed([] { EXPECT_EQ(EnsureStillImageService(), 1); });
    EXPECT_LE(took, kServiceWaitLimitMs + 1);
}

TEST_F(StillImageServiceTest, RebootAsksForAForcedRestart) {
    EXPECT_EQ(RebootSystem(), 1);
    EXPECT_EQ(calls.enabledPrivileges, std::vector<std::u16string>{u"SeShutdownPrivilege"});
    EXPECT_EQ(calls.exitRequests, std::vector<UINT>{EWX_REBOOT | EWX_FORCE});
    calls.tokenReadable = false;
    EXPECT_EQ(RebootSystem(), 0);
    calls.tokenReadable = true;
    calls.versionReadable = false;
    EXPECT_EQ(RebootSystem(), 0);
    EXPECT_EQ(calls.exitRequests.size(), 1u);
}

} // namespace
