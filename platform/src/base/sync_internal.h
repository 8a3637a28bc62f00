// Shared by the synchronisation sources.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform::sync {

// Object names are compared without case.
std::u16string NameKey(std::u16string_view name);

// The lock files through which the processes of a machine share one named
// mutex: holding "<stem>.open" shared marks the mutex as existing, holding
// "<stem>.own" exclusively is owning it.
class MachineMutexFiles {
public:
    // Opens the files of `key`. `existed` tells whether another process held
    // the mutex open; with `create` false a mutex nobody holds is not opened.
    // With `takeOwnership` a new mutex is owned before any other process can see it.
    static std::unique_ptr<MachineMutexFiles> Open(const std::u16string& key, bool create, bool takeOwnership, bool& existed,
                                                   bool& owned);
    ~MachineMutexFiles();
    MachineMutexFiles(const MachineMutexFiles&) = delete;
    MachineMutexFiles& operator=(const MachineMutexFiles&) = delete;

    // Takes ownership across processes within the wait's time.
    bool Lock(WaitClock& wait);
    void Unlock();

private:
    MachineMutexFiles(int presence, int own) : presence_(presence), own_(own) {}
    int presence_;
    int own_;
};

} // namespace platform::sync
