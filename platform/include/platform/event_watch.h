// Watching an event from outside its waits: a wait on several events at
// once (WSAWaitForMultipleEvents) sleeps until one of them is set instead of
// looking at every event again and again, and a socket's watcher knows
// whether the event it reports arriving data to is still set.
#pragma once

#include <functional>
#include <memory>

#include "platform/win_types.h"

namespace platform {

class EventWatch {
public:
    virtual ~EventWatch() = default;
};

// Calls `changed(set)` with the event's state when the watch starts and
// each time the event is set or reset (by ResetEvent, or by a wait an
// auto-reset event lets through), until the watch goes; the event lives
// while it is watched. `changed` runs with the event's lock held: it must
// be quick and leave the event alone. Null when the handle is no event.
std::unique_ptr<EventWatch> WatchEvent(HANDLE handle, std::function<void(bool set)> changed);

} // namespace platform
