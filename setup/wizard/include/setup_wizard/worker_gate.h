// What a page's worker thread waits on: the page letting it start, the
// page stopping it, and pauses on the platform clock that end early when
// the page stops it. A thread waiting here never holds up the page's
// thread, which only posts and is never sent to.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/win_types.h"

class WorkerGate {
public:
    // Lets the waiting thread start.
    void Open();
    // Tells the thread to end; it leaves any wait at once.
    void Stop();
    bool Stopped() const;

    // Waits until the gate opens; false when the thread was stopped instead.
    bool WaitUntilOpen();
    // Pauses `ms` on the platform clock; false when stopped before or during it.
    bool Pause(DWORD ms);

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool stopped_ = false;
};
