#include <condition_variable>
#include <map>

#include "platform/machine.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "sync_internal.h"

namespace platform::sync {
namespace {

// A mutex owned by one thread at a time, recursively. A named one is also
// owned by one process of the machine at a time, through its lock files.
class MutexObject : public KernelObject {
public:
    MutexObject(std::unique_ptr<MachineMutexFiles> files, bool owned) : files_(std::move(files)) {
        if (owned) {
            owner_ = GetCurrentThreadId();
            count_ = 1;
        }
    }

    DWORD Wait(DWORD timeoutMs) override {
        const DWORD me = GetCurrentThreadId();
        std::unique_lock lock(mutex_);
        if (owner_ == me) {
            ++count_;
            return WAIT_OBJECT_0;
        }
        if (timeoutMs == 0 && owner_ != 0)
            return WAIT_TIMEOUT; // only a look: no clock read, nothing waited on
        WaitClock wait(timeoutMs);
        if (!wait.Wait(released_, lock, [this] { return owner_ == 0; }))
            return WAIT_TIMEOUT;
        owner_ = me; // other threads of this process wait here while we wait for other processes
        if (files_) {
            lock.unlock();
            bool locked = files_->Lock(wait);
            lock.lock();
            if (!locked) {
                owner_ = 0;
                released_.notify_one();
                return WAIT_TIMEOUT;
            }
        }
        count_ = 1;
        return WAIT_OBJECT_0;
    }

    bool Release() {
        std::lock_guard lock(mutex_);
        if (owner_ != GetCurrentThreadId() || count_ == 0)
            return false;
        if (--count_ == 0) {
            if (files_)
                files_->Unlock();
            owner_ = 0;
            released_.notify_one();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    std::unique_ptr<MachineMutexFiles> files_;
    DWORD owner_ = 0;
    DWORD count_ = 0;
};

struct NamedMutexes {
    std::mutex lock;
    std::map<std::u16string, std::weak_ptr<MutexObject>> byName;
};

NamedMutexes& namedMutexes() {
    static NamedMutexes mutexes;
    static int hook = AddMachineResetHook([] {
        std::lock_guard g(mutexes.lock);
        mutexes.byName.clear();
    });
    (void)hook;
    return mutexes;
}

// Opens or creates a named mutex; null with the last error set when it cannot.
HANDLE OpenNamed(LPCWSTR name, bool create, bool initialOwner) {
    std::size_t length = WideLength(name, MAX_PATH + 1);
    if (length > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    auto& named = namedMutexes();
    std::unique_lock g(named.lock);
    std::u16string key = NameKey(std::u16string_view(name, length));
    auto found = named.byName.find(key);
    if (found != named.byName.end()) {
        if (auto existing = found->second.lock()) {
            SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
            return InsertHandle(existing);
        }
    }
    bool existed = false, owned = false;
    auto files = MachineMutexFiles::Open(key, create, create && initialOwner, existed, owned);
    if (!files) {
        SetLastError(create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    bool ownLater = create && initialOwner && !existed && !owned;
    auto mutex = std::make_shared<MutexObject>(std::move(files), owned);
    named.byName[key] = mutex;
    g.unlock();
    if (ownLater)
        mutex->Wait(INFINITE);
    SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return InsertHandle(mutex);
}

} // namespace
} // namespace platform::sync

using platform::sync::MutexObject;

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    if (name)
        return platform::sync::OpenNamed(name, true, initialOwner != FALSE);
    SetLastError(ERROR_SUCCESS);
    return platform::InsertHandle(std::make_shared<MutexObject>(nullptr, initialOwner != FALSE));
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return platform::sync::OpenNamed(name, false, false);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = platform::LookupHandleAs<MutexObject>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
