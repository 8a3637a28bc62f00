/*
 * Tests the platform's synchronization objects: critical sections, events and mutexes, both within
 * the process and across processes through the probe program. The fixture installs a virtual clock
 * for each test, so a timed wait that runs out advances simulated ticks by exactly its time-out
 * and returns at once in real time. Named objects are matched without regard to case and disappear
 * with their last handle. Cross-process tests read the probe's exit code as bits, and one test
 * reads the debug log to see how long the probe's wait was.
 */
#include "platform/sync.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "machine_probe.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

// SetUp starts the virtual clock at a fixed time; TearDown restores the real clock so that no
// later test inherits the simulated one.
class Sync : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::UseVirtualClock(SYSTEMTIME{2024, 5, 3, 1, 8, 0, 0, 0})); }
    void TearDown() override { platform::UseRealClock(); }
    platform_testing::TempMachine machine;
};

TEST_F(Sync, CriticalSectionIsRecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EnterCriticalSection(&cs);
    // The owner enters again, so the section is now held twice and needs two leaves.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    std::atomic<int> otherGot{-1};
    // Another thread's try fails while the section is held.
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_EQ(otherGot, FALSE);
    LeaveCriticalSection(&cs);
    // Only after the second leave is the section free; with one leave, the next thread's try would
    // still fail.
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        // The thread leaves only if it entered, so the section is free when it is deleted.
        if (otherGot)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_EQ(otherGot, TRUE);
    DeleteCriticalSection(&cs);

    std::atomic<int> sum{0};
    int counter = 0;
    InitializeCriticalSection(&cs);
    std::vector<std::thread> threads;
    // Four threads each add 1000 under the lock, giving 4000; counter is a plain int, so any lost
    // update would leave it lower.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                EnterCriticalSection(&cs);
                ++counter;
                LeaveCriticalSection(&cs);
            }
            sum += 1;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);
    DeleteCriticalSection(&cs);
}

TEST_F(Sync, TimedWaitOnUnsignalledEventTimesOutAtOnce) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    ULONGLONG tick = GetTickCount64();
    auto realStart = std::chrono::steady_clock::now();
    // A 60-second wait on the virtual clock returns well within 5 real seconds, while the tick
    // count moves by exactly 60000.
    EXPECT_EQ(WaitForSingleObject(event, 60'000), WAIT_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
    EXPECT_EQ(GetTickCount64() - tick, 60'000u);
    EXPECT_TRUE(SetEvent(event));
    // Waits that are satisfied at once do not move the clock, so the difference is still 60000 at
    // the end.
    EXPECT_EQ(WaitForSingleObject(event, 60'000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0); // manual reset stays signalled
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount64() - tick, 60'000u);
    EXPECT_TRUE(CloseHandle(event));
    // A marker error value lets the check see that the failing call set its own error.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A zero time-out only looks: on either clock it answers from the object's
// state, and the virtual clock does not move. A mutex another thread holds
// is not taken; a free one is.
TEST_F(Sync, ZeroTimeOutOnlyLooksOnEitherClock) {
    // The first pass runs on the fixture's virtual clock; the second switches to the real clock.
    for (const bool virtualClock : {true, false}) {
        SCOPED_TRACE(virtualClock ? "virtual clock" : "real clock");
        if (!virtualClock)
            platform::UseRealClock();
        const ULONGLONG tick = GetTickCount64();
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        SetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // Handshake: the owner signals taken once it holds the mutex and keeps it until done is
        // set, so the zero-wait below meets a held mutex.
        HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread owner([&] {
            WaitForSingleObject(mutex, INFINITE);
            SetEvent(taken);
            WaitForSingleObject(done, INFINITE);
            ReleaseMutex(mutex);
        });
        WaitForSingleObject(taken, INFINITE);
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
        SetEvent(done);
        owner.join();
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
        CloseHandle(taken);
        CloseHandle(done);
        // The tick check applies only on the virtual clock, since the real one moves by itself.
        if (virtualClock)
            EXPECT_EQ(GetTickCount64(), tick);
        CloseHandle(event);
        CloseHandle(mutex);
    }
}

TEST_F(Sync, AutoResetEventReleasesOneWaiterAndWakesBlockedThreads) {
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    // An auto-reset event created signalled lets one wait through and then resets, so the next
    // zero-wait times out.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // An infinite wait really blocks until another thread signals.
    std::atomic<bool> woke{false};
    // Whether the waiter starts before or after SetEvent, it gets WAIT_OBJECT_0, because an
    // auto-reset event stays signalled until a waiter takes it.
    std::thread waiter([&] {
        woke = WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0;
    });
    SetEvent(event);
    waiter.join();
    EXPECT_TRUE(woke);
    CloseHandle(event);
}

TEST_F(Sync, NamedEventsAreSharedWithinTheProcess) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"Zeruv.Ready");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // A name differing only in case opens the same event; its reset mode and initial state are
    // ignored, and ERROR_ALREADY_EXISTS is reported.
    HANDLE b = CreateEventW(nullptr, FALSE, TRUE, u"ZERUV.ready");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(a, b);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT); // the first creation's state counts
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    // With both handles closed, the name is free, so creating it again reports success.
    CreateEventW(nullptr, TRUE, FALSE, u"Zeruv.Ready");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)); // gone with its last handle
}

TEST_F(Sync, MutexOwnershipWithinTheProcess) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    // The creator already owns the mutex, so a zero-wait succeeds and the ownership count rises to
    // two.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // recursive
    DWORD otherWait = 0, otherRelease = 0, otherError = 0;
    // Another thread can neither take the mutex (its 5000 ms wait runs out) nor release it
    // (ERROR_NOT_OWNER).
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 5'000);
        otherRelease = ReleaseMutex(mutex);
        otherError = GetLastError();
    }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    EXPECT_EQ(otherRelease, static_cast<DWORD>(FALSE));
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The two releases match the initial ownership and the recursive wait; a third finds nothing
    // to release.
    EXPECT_FALSE(ReleaseMutex(mutex));
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 0);
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(otherWait, WAIT_OBJECT_0);
    CloseHandle(mutex);
}

TEST_F(Sync, NamedMutexIsSeenAndExclusiveAcrossProcesses) {
    // The probe's exit code has bit 1 set when the name already existed and bit 2 set when it
    // could take ownership.
    const int kExisted = 1, kOwned = 2;
    EXPECT_EQ(probe::Run({"mutex", "Zeruv FaxWatch Instance"}), kOwned); // nobody holds it: new, free

    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Zeruv FaxWatch Instance");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // We hold it, so the probe finds the name but cannot own it.
    EXPECT_EQ(probe::Run({"mutex", "ZERUV FAXWATCH INSTANCE"}), kExisted); // exists, owned by us

    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"zeruv faxwatch instance");
    ASSERT_NE(opened, nullptr);
    // Ownership belongs to the thread, not the handle, so releasing through the second handle
    // frees the mutex created as owned.
    EXPECT_TRUE(ReleaseMutex(opened)); // the same mutex, still ours
    EXPECT_EQ(probe::Run({"mutex", "Zeruv FaxWatch Instance"}), kExisted | kOwned);

    CloseHandle(mutex);
    // One remaining handle keeps the named mutex alive.
    EXPECT_EQ(probe::Run({"mutex", "Zeruv FaxWatch Instance"}), kExisted | kOwned); // one handle left
    CloseHandle(opened);
    EXPECT_EQ(probe::Run({"mutex", "Zeruv FaxWatch Instance"}), kOwned);

    SetLastError(0xdeadbeef);
    // With no handle left, opening by name fails with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Zeruv FaxWatch Instance"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Sync, WaitInAnotherProcessForAHeldMutexTimesOutOnTheVirtualClock) {
    HANDLE mine = CreateMutexW(nullptr, TRUE, u"Global\\Zeruv.Setup");
    ASSERT_NE(mine, nullptr);
    auto realStart = std::chrono::steady_clock::now();
    // The probe's wait for our held mutex runs out, giving exit code 1 (existed, not owned). The
    // debug log shows a 10000 ms wait, while real time stays under 5 seconds.
    EXPECT_EQ(probe::Run({"mutex", "Global\\Zeruv.Setup"}), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
    EXPECT_NE(platform::ReadDebugLog().find("mutex waited 10000 ms\n"), std::string::npos);
    ReleaseMutex(mine);
    CloseHandle(mine);
}

} // namespace
