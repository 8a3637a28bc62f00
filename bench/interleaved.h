// Benchmarks that judge their own goal on a shared, noisy machine: each
// iteration times the work and its floor (the bare library call, memcpy)
// back to back, and the report gives both totals and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <time.h>

namespace bench {

// Seconds one call of f takes.
template <class F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds spent while f runs, on a processor-time clock: all
// threads of the process (CLOCK_PROCESS_CPUTIME_ID) or the calling one
// (CLOCK_THREAD_CPUTIME_ID).
template <class F> double CpuSeconds(clockid_t clock, F&& f) {
    timespec start{}, stop{};
    clock_gettime(clock, &start);
    f();
    clock_gettime(clock, &stop);
    return static_cast<double>(stop.tv_sec - start.tv_sec) +
           1e-9 * static_cast<double>(stop.tv_nsec - start.tv_nsec);
}

struct Interleaved {
    double work = 0;
    double floor = 0;

    // Counters work_ms and floor_ms (per iteration) and ratio = work / floor;
    // the label says the goal.
    void Report(benchmark::State& state, const std::string& goal) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["work_ms"] = 1000 * work / n;
        state.counters["floor_ms"] = 1000 * floor / n;
        state.counters["ratio"] = floor > 0 ? work / floor : 0;
        state.SetLabel(goal);
    }
};

// A status line's value in MB ("VmRSS:", "VmHWM:").
inline double StatusMb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

// The peak resident memory the process reaches while f runs, above what it
// held before (the kernel's peak is reset first).
template <class F> double PeakMemoryMb(F&& f) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = StatusMb("VmRSS:");
    f();
    return StatusMb("VmHWM:") - before;
}

} // namespace bench
