// Kernel handles: one table per process for every kind of kernel object
// (files, processes, threads, events, mutexes, snapshots...), so that
// CloseHandle and the wait functions work on all of them alike.
#pragma once

#include <memory>

#include "platform/win_types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// The access right to wait on an object, shared by every kind.
#define SYNCHRONIZE 0x00100000u

// A handle with this flag passes to programs started with handle inheritance.
#define HANDLE_FLAG_INHERIT 0x00000001u

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Waits until the object is signalled or `timeoutMs` passes (on the
    // platform clock). Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED or
    // WAIT_FAILED with the last error set. Objects that cannot be waited on fail.
    virtual DWORD Wait(DWORD timeoutMs);
    // Cancels the object's pending overlapped operations started with the
    // record at `overlapped` (null: all of them), as CancelIoEx does: each
    // still ends, as aborted, and sets its event. How many were cancelled;
    // -1 for an object without overlapped operations.
    virtual int CancelOverlapped(const void* overlapped);
};

// Adds an object and returns its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for an unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the handle; the object lives on while other handles or users hold it.
bool RemoveHandle(HANDLE handle);
// The HANDLE_FLAG_* bits of a handle; false for an unknown handle.
bool HandleFlags(HANDLE handle, DWORD& flags);
// Sets the bits of `mask` to those of `flags`; false for an unknown handle.
bool ChangeHandleFlags(HANDLE handle, DWORD mask, DWORD flags);

} // namespace platform

BOOL CloseHandle(HANDLE handle);
// Only HANDLE_FLAG_INHERIT is kept.
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
BOOL GetHandleInformation(HANDLE handle, LPDWORD flags);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);
