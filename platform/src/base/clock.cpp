#include "platform/clock.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <thread>

#include "clock_internal.h"
#include "platform/handoff.h"

namespace platform {
namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600LL;
// The tick count a virtual clock starts with: a machine booted a minute ago.
constexpr ULONGLONG kVirtualBootTick = 60'000;

struct ClockState {
    std::mutex lock;
    bool loaded = false;
    bool isVirtual = false;
    std::int64_t time = 0; // FILETIME ticks
    ULONGLONG tick = 0;    // milliseconds
};

ClockState& state() {
    static ClockState s;
    return s;
}

// The environment carries the virtual clock to the processes we start.
void Publish(const ClockState& s) {
    if (!s.isVirtual) {
        ::unsetenv(kClockEnv);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "virtual:%" PRId64 ":%" PRIu64, s.time, static_cast<std::uint64_t>(s.tick));
    ::setenv(kClockEnv, text, 1);
}

// Called with the lock held: takes the clock a parent process passed on.
void Load(ClockState& s) {
    if (s.loaded)
        return;
    s.loaded = true;
    const char* env = std::getenv(kClockEnv);
    std::int64_t time;
    std::uint64_t tick;
    if (env && std::sscanf(env, "virtual:%" SCNd64 ":%" SCNu64, &time, &tick) == 2 && time >= 0) {
        s.isVirtual = true;
        s.time = time;
        s.tick = tick;
    }
}

timespec Now(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return ts;
}

std::int64_t RealSystemTicks() {
    timespec ts = Now(CLOCK_REALTIME);
    return (static_cast<std::int64_t>(ts.tv_sec) + kSecondsFrom1601To1970) * 10'000'000 + ts.tv_nsec / 100;
}

// Wall time in FILETIME ticks; `local` applies the host's time zone in real mode.
std::int64_t CurrentTicks(bool local) {
    auto& s = state();
    {
        std::lock_guard g(s.lock);
        Load(s);
        if (s.isVirtual)
            return s.time;
    }
    std::int64_t ticks = RealSystemTicks();
    if (local) {
        time_t seconds = static_cast<time_t>(ticks / 10'000'000 - kSecondsFrom1601To1970);
        tm parts{};
        localtime_r(&seconds, &parts);
        ticks += static_cast<std::int64_t>(parts.tm_gmtoff) * 10'000'000;
    }
    return ticks;
}

void FillSystemTime(std::int64_t ticks, SYSTEMTIME* out) {
    if (out && !SystemTimeFromTicks(ticks, *out))
        *out = SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0};
}

} // namespace

bool UseVirtualClock(const SYSTEMTIME& start) {
    std::int64_t ticks;
    if (!TicksFromSystemTime(start, ticks))
        return false;
    auto& s = state();
    std::lock_guard g(s.lock);
    s.loaded = true;
    s.isVirtual = true;
    s.time = ticks;
    s.tick = kVirtualBootTick;
    Publish(s);
    return true;
}

void AdvanceVirtualClock(ULONGLONG ms) {
    auto& s = state();
    std::lock_guard g(s.lock);
    Load(s);
    if (!s.isVirtual || ms == 0)
        return;
    s.time += static_cast<std::int64_t>(ms) * kTicksPerMs;
    s.tick += ms;
    Publish(s);
}

void UseRealClock() {
    auto& s = state();
    std::lock_guard g(s.lock);
    s.loaded = true;
    s.isVirtual = false;
    Publish(s);
}

bool IsVirtualClock() {
    auto& s = state();
    std::lock_guard g(s.lock);
    Load(s);
    return s.isVirtual;
}

// A zero time-out only looks at the object (each object's wait answers it
// before it waits): it reads no clock, and its time is up at once.
WaitClock::WaitClock(DWORD timeoutMs) : timeout_(timeoutMs), virtual_(false) {
    if (timeoutMs == 0)
        return;
    virtual_ = IsVirtualClock();
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(Infinite() ? 0 : timeoutMs);
}

int WaitClock::RealTimeoutMs() const {
    if (Infinite())
        return -1;
    if (virtual_ || timeout_ == 0)
        return 0;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), INT32_MAX));
}

void WaitClock::TimedOut() {
    if (virtual_ && !Infinite())
        AdvanceVirtualClock(timeout_);
}

} // namespace platform

void Sleep(DWORD ms) {
    if (ms != INFINITE && platform::IsVirtualClock()) {
        platform::AdvanceVirtualClock(ms);
        return;
    }
    platform::BeforeHandoff();
    if (ms == 0) {
        sched_yield();
        return;
    }
    if (ms == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ULONGLONG GetTickCount64() {
    auto& s = platform::state();
    {
        std::lock_guard g(s.lock);
        platform::Load(s);
        if (s.isVirtual)
            return s.tick;
    }
    timespec ts = platform::Now(CLOCK_MONOTONIC);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1'000'000;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void GetLocalTime(SYSTEMTIME* time) { platform::FillSystemTime(platform::CurrentTicks(true), time); }

void GetSystemTime(SYSTEMTIME* time) { platform::FillSystemTime(platform::CurrentTicks(false), time); }

void GetSystemTimeAsFileTime(FILETIME* time) {
    if (!time)
        return;
    auto ticks = static_cast<std::uint64_t>(platform::CurrentTicks(false));
    time->dwLowDateTime = static_cast<DWORD>(ticks);
    time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

// 100-nanosecond counts: the virtual counter moves with the virtual tick count.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 10'000'000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    if (platform::IsVirtualClock()) {
        count->QuadPart = static_cast<LONGLONG>(GetTickCount64()) * platform::kTicksPerMs;
        return TRUE;
    }
    timespec ts = platform::Now(CLOCK_MONOTONIC);
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
    return TRUE;
}
