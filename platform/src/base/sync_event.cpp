#include <algorithm>
#include <condition_variable>
#include <map>
#include <vector>

#include "platform/event_watch.h"

#include "platform/machine.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "sync_internal.h"

namespace platform::sync {
namespace {

class EventObject : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    DWORD Wait(DWORD timeoutMs) override {
        std::unique_lock lock(mutex_);
        if (timeoutMs == 0 && !signalled_)
            return WAIT_TIMEOUT; // only a look: no clock read, nothing waited on
        WaitClock wait(timeoutMs);
        if (!wait.Wait(changed_, lock, [this] { return signalled_; }))
            return WAIT_TIMEOUT;
        if (!manualReset_) {
            signalled_ = false; // an auto-reset event lets exactly one waiter through
            Tell();
        }
        return WAIT_OBJECT_0;
    }

    void Set() {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        if (manualReset_)
            changed_.notify_all();
        else
            changed_.notify_one();
        Tell();
    }

    // Watches are told under the lock, so once one is removed it is never told again.
    void AddWatch(const std::function<void(bool)>* watch) {
        std::lock_guard lock(mutex_);
        watches_.push_back(watch);
        (*watch)(signalled_);
    }
    void RemoveWatch(const std::function<void(bool)>* watch) {
        std::lock_guard lock(mutex_);
        std::erase(watches_, watch);
    }

    void Reset() {
        std::lock_guard lock(mutex_);
        signalled_ = false;
        Tell();
    }

private:
    // With the lock held.
    void Tell() const {
        for (const auto* watch : watches_)
            (*watch)(signalled_);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool signalled_;
    std::vector<const std::function<void(bool)>*> watches_;
};

class EventWatchOf final : public EventWatch {
public:
    EventWatchOf(std::shared_ptr<EventObject> event, std::function<void(bool)> changed)
        : event_(std::move(event)), changed_(std::move(changed)) {
        event_->AddWatch(&changed_);
    }
    ~EventWatchOf() override { event_->RemoveWatch(&changed_); }
    EventWatchOf(const EventWatchOf&) = delete;
    EventWatchOf& operator=(const EventWatchOf&) = delete;

private:
    std::shared_ptr<EventObject> event_;
    const std::function<void(bool)> changed_;
};

struct NamedEvents {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<EventObject>> byName;
};

NamedEvents& namedEvents() {
    static NamedEvents events;
    static int hook = AddMachineResetHook([] {
        std::lock_guard g(events.lock);
        events.byName.clear();
    });
    (void)hook;
    return events;
}

std::shared_ptr<EventObject> LookupEvent(HANDLE handle) {
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event)
        SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

} // namespace
} // namespace platform::sync

using platform::sync::EventObject;

std::unique_ptr<platform::EventWatch> platform::WatchEvent(HANDLE handle, std::function<void(bool set)> changed) {
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event)
        return nullptr;
    return std::make_unique<sync::EventWatchOf>(std::move(event), std::move(changed));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_SUCCESS);
        return platform::InsertHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
    }
    auto& named = platform::sync::namedEvents();
    std::lock_guard g(named.lock);
    auto& slot = named.byName[platform::sync::NameKey(std::u16string_view(name, platform::WideLength(name)))];
    if (auto existing = slot.lock()) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return platform::InsertHandle(existing);
    }
    auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    slot = event;
    SetLastError(ERROR_SUCCESS);
    return platform::InsertHandle(event);
}

BOOL SetEvent(HANDLE handle) {
    auto event = platform::sync::LookupEvent(handle);
    if (!event)
        return FALSE;
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = platform::sync::LookupEvent(handle);
    if (!event)
        return FALSE;
    event->Reset();
    return TRUE;
}
