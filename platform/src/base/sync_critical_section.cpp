#include "platform/sync.h"

#include <sys/syscall.h>
#include <unistd.h>

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (section)
        section->lock = new std::recursive_mutex;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    if (!section)
        return FALSE;
    InitializeCriticalSection(section);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) { section->lock->lock(); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) { return section->lock->try_lock() ? TRUE : FALSE; }

void LeaveCriticalSection(LPCRITICAL_SECTION section) { section->lock->unlock(); }

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section)
        return;
    delete section->lock;
    section->lock = nullptr;
}

DWORD GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}
