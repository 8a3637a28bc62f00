/*
 * A gate for worker threads: Open lets WaitUntilOpen return true, and Stop wakes every waiter for
 * good, making WaitUntilOpen and Pause return false. One mutex guards both flags, and each change
 * is broadcast on the condition variable; Pause waits up to `ms` but returns early on Stop.
 */
#include "setup_wizard/worker_gate.h"

#include "platform/clock.h"

void WorkerGate::Open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

void WorkerGate::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool WorkerGate::Stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool WorkerGate::WaitUntilOpen() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_ || stopped_; });
    return !stopped_;
}

bool WorkerGate::Pause(DWORD ms) {
    std::unique_lock lock(mutex_);
    platform::WaitClock clock(ms);
    clock.Wait(changed_, lock, [this] { return stopped_; });
    return !stopped_;
}
