// The work ExitProcess runs before the process ends.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

#include "platform/process_exit.h"

// Coverage counters are written by the C library's exit, which the process
// never reaches; when the build counts coverage they are written here.
extern "C" void __gcov_dump(void) __attribute__((weak));

namespace platform {
namespace {

struct ExitWork {
    std::mutex lock;
    std::vector<std::function<void()>> work;
    std::mutex ending; // taken by the thread that ends the process, never given back
};

ExitWork& W() {
    static ExitWork* w = new ExitWork; // never destroyed: used while the process ends
    return *w;
}

thread_local bool t_ending = false;

} // namespace

void AddProcessExitWork(std::function<void()> work) {
    std::lock_guard g(W().lock);
    W().work.push_back(std::move(work));
}

void RunProcessExitWork() {
    if (t_ending)
        return;
    if (!W().ending.try_lock()) {
        // Another thread is ending the process: this one ends with it.
        for (;;)
            ::pause();
    }
    t_ending = true;
    std::vector<std::function<void()>> work;
    {
        std::lock_guard g(W().lock);
        work = W().work;
    }
    for (auto it = work.rbegin(); it != work.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            // One failing piece of work does not keep the others from running.
        }
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (__gcov_dump)
        __gcov_dump();
}

} // namespace platform
