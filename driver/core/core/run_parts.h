// Work on a page split into parts run side by side: one thread's pass over a
// page leaves most of the machine's memory bandwidth and processors unused.
#pragma once

#include <thread>
#include <vector>

// Runs part(i) for every i below n, part 0 on this thread; a part whose
// thread cannot be started runs here too.
template <class Part>
void RunParts(unsigned n, const Part& part) {
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < n; ++i) {
        try {
            threads.emplace_back(part, i);
        } catch (...) {
            part(i);
        }
    }
    part(0);
    for (std::thread& t : threads) {
        t.join();
    }
}
