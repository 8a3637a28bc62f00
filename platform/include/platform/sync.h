// Synchronisation: critical sections, events and mutexes.
//
// Events and mutexes are kernel objects (handles.h): CloseHandle and
// WaitForSingleObject work on them, and time-outs run on the platform clock
// (clock.h). Named events are shared within the process; named mutexes are
// shared by all processes of the machine (lock files under
// <machine root>/sync), names compared without case.
#pragma once

#include <mutex>

#include "platform/handles.h"
#include "platform/win_types.h"

// Recursive, as on Windows. Initialise before use, delete when done.
struct CRITICAL_SECTION {
    std::recursive_mutex* lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
using PCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

DWORD GetCurrentThreadId();

#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_ALL_ACCESS 0x001F0003u

// GetLastError() is ERROR_ALREADY_EXISTS when a named object already existed
// (the handle then refers to it and the other arguments are ignored), else 0.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
// Null with ERROR_FILE_NOT_FOUND when no process of the machine holds the mutex open.
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// Fails with ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);
