// The machine's clock: tick counts, wall time, sleeping and time-outs.
//
// Tests switch the clock to virtual time: Sleep and timed waits then return
// at once and move the clock on instead of waiting. The virtual clock passes
// to child processes through ZERUV_CLOCK, so a job run in another process
// sees the same fixed time. The virtual machine keeps UTC: GetLocalTime and
// GetSystemTime agree under the virtual clock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/handles.h"
#include "platform/records.h"
#include "platform/win_types.h"

namespace platform {

constexpr const char* kClockEnv = "ZERUV_CLOCK";

// Starts virtual time at `start` (local time) for this process and the
// processes it starts. False, and nothing changed, for an invalid time.
bool UseVirtualClock(const SYSTEMTIME& start);
void AdvanceVirtualClock(ULONGLONG ms);
void UseRealClock();
bool IsVirtualClock();

// One wait with a time-out on the platform clock, for the wait functions of
// every kind of object. Under the virtual clock a timed wait never blocks:
// when it is not satisfied at once it moves the clock by its time-out and
// times out. Waits without a time-out (INFINITE) really block.
class WaitClock {
public:
    explicit WaitClock(DWORD timeoutMs);

    bool Infinite() const { return timeout_ == INFINITE; }
    // Real milliseconds a blocking call may still take: -1 for no limit, 0
    // when the time is up (at once for a timed wait under the virtual clock).
    int RealTimeoutMs() const;
    // Records that the wait ended unsatisfied after its time-out.
    void TimedOut();

    // Waits on `cv` with `lock` held until `ready()` holds; false on time-out.
    template <class Ready> bool Wait(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, Ready ready) {
        if (ready())
            return true;
        if (Infinite()) {
            cv.wait(lock, ready);
            return true;
        }
        if (virtual_ || !cv.wait_until(lock, deadline_, ready)) {
            TimedOut();
            return false;
        }
        return true;
    }

private:
    DWORD timeout_;
    bool virtual_;
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace platform

void Sleep(DWORD ms);
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
