#include "platform/clock.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

#include "machine_probe.h"
#include "platform/debug_log.h"
#include "platform/win_errors.h"
#include "platform_testing/temp_machine.h"

namespace {

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::UseVirtualClock(kStart)); }
    void TearDown() override { platform::UseRealClock(); }

    static constexpr SYSTEMTIME kStart{2024, 2, 4, 28, 23, 59, 58, 500}; // a Wednesday before a leap day
    platform_testing::TempMachine machine;
};

TEST_F(VirtualClock, SleepTakesNoRealTimeAndMovesTheClock) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2024);
    EXPECT_EQ(now.wSecond, 58);
    ULONGLONG tick = GetTickCount64();
    LARGE_INTEGER counter0, counter1, frequency;
    QueryPerformanceCounter(&counter0);

    auto realStart = std::chrono::steady_clock::now();
    Sleep(90 * 60 * 1000); // an hour and a half
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));

    EXPECT_EQ(GetTickCount64() - tick, 90u * 60 * 1000);
    EXPECT_EQ(GetTickCount() - static_cast<DWORD>(tick), 90u * 60 * 1000);
    QueryPerformanceCounter(&counter1);
    QueryPerformanceFrequency(&frequency);
    EXPECT_EQ((counter1.QuadPart - counter0.QuadPart) / frequency.QuadPart, 90 * 60);
    GetLocalTime(&now);
    const SYSTEMTIME expected{2024, 2, 4, 29, 1, 29, 58, 500}; // leap day, a Thursday
    EXPECT_EQ(std::make_tuple(now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond,
                              now.wMilliseconds),
              std::make_tuple(expected.wYear, expected.wMonth, expected.wDayOfWeek, expected.wDay, expected.wHour,
                              expected.wMinute, expected.wSecond, expected.wMilliseconds));
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, now.wHour);
}

TEST_F(VirtualClock, PassesToChildProcessesThroughTheEnvironment) {
    Sleep(1500);
    ASSERT_EQ(probe::Run({"clock"}), 0);
    EXPECT_EQ(platform::ReadDebugLog(), "clock 2024-02-29 00:00:00.000 tick 61500\n");

    platform::UseRealClock();
    EXPECT_EQ(std::getenv(platform::kClockEnv), nullptr);
    ASSERT_EQ(probe::Run({"clock"}), 0);
    EXPECT_EQ(platform::ReadDebugLog().find("clock 2024-02-29", 10), std::string::npos);
}

TEST_F(VirtualClock, TimedWaitTimesOutAtOnceAndAdvances) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    ULONGLONG tick = GetTickCount64();
    platform::WaitClock wait(30'000);
    EXPECT_EQ(wait.RealTimeoutMs(), 0);
    EXPECT_FALSE(wait.Wait(cv, lock, [] { return false; }));
    EXPECT_EQ(GetTickCount64() - tick, 30'000u);
    platform::WaitClock ready(30'000);
    EXPECT_TRUE(ready.Wait(cv, lock, [] { return true; }));
    EXPECT_EQ(GetTickCount64() - tick, 30'000u);
    EXPECT_EQ(platform::WaitClock(INFINITE).RealTimeoutMs(), -1);
}

TEST(Clock, RealClockMovesForward) {
    platform::UseRealClock();
    FILETIME a, b;
    GetSystemTimeAsFileTime(&a);
    SYSTEMTIME now;
    GetSystemTime(&now);
    GetSystemTimeAsFileTime(&b);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE((static_cast<ULONGLONG>(b.dwHighDateTime) << 32) | b.dwLowDateTime,
              (static_cast<ULONGLONG>(a.dwHighDateTime) << 32) | a.dwLowDateTime);
}

TEST(Clock, FileTimeConversions) {
    struct Case {
        SYSTEMTIME time;
        ULONGLONG ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 12, 30, 15, 250}, 125963010152500000ULL},
    };
    for (const Case& c : cases) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
        EXPECT_EQ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wDayOfWeek, c.time.wDayOfWeek);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
    }
    const SYSTEMTIME bad[] = {{2023, 2, 0, 29, 0, 0, 0, 0}, {1600, 1, 0, 1, 0, 0, 0, 0}, {2024, 1, 0, 1, 24, 0, 0, 0}};
    for (const SYSTEMTIME& t : bad) {
        FILETIME ft{};
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    FILETIME negative{0, 0x80000000u};
    SYSTEMTIME out;
    EXPECT_FALSE(FileTimeToSystemTime(&negative, &out));
}

} // namespace
