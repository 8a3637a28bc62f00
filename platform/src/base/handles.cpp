/*
 * Keeps a process-wide table from handle values to shared KernelObject instances, plus a separate
 * map of HANDLE_FLAG_* bits for handles that have any set. LookupHandle returns a shared
 * reference, so an object in use outlives a concurrent close. RemoveHandle drops both entries
 * together. The Win32 entry points built on these report a missing handle as ERROR_INVALID_HANDLE,
 * and DuplicateHandle adds a second value for the same object, which lives until every handle to
 * it is closed.
 */
#include "platform/handles.h"

#include <mutex>
#include <unordered_map>

#include "platform/handoff.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
    std::unordered_map<ULONG_PTR, DWORD> flags; // HANDLE_FLAG_* of handles that have any
    // Values start at 0x100 and only ever grow, so a closed value is not handed out again.
    ULONG_PTR next = 0x100;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

} // namespace

// A KernelObject that does not override Wait fails as if its handle were invalid.
DWORD KernelObject::Wait(DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

int KernelObject::CancelOverlapped(const void*) { return -1; }

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    auto& t = table();
    std::lock_guard g(t.lock);
    // Handle values are multiples of 4, as on Windows.
    ULONG_PTR value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> doomed;
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == t.objects.end())
        return false;
    // A destructor that inserts or removes handles therefore cannot deadlock on the table mutex.
    doomed = std::move(it->second); // destroyed after the lock is released
    t.objects.erase(it);
    t.flags.erase(reinterpret_cast<ULONG_PTR>(handle));
    return true;
}

bool HandleFlags(HANDLE handle, DWORD& flags) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto key = reinterpret_cast<ULONG_PTR>(handle);
    if (!t.objects.count(key))
        return false;
    auto it = t.flags.find(key);
    flags = it == t.flags.end() ? 0 : it->second;
    return true;
}

bool ChangeHandleFlags(HANDLE handle, DWORD mask, DWORD flags) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto key = reinterpret_cast<ULONG_PTR>(handle);
    if (!t.objects.count(key))
        return false;
    // Only bits in mask change: old 0x1, mask 0x1, flags 0 gives 0, and the entry is erased, so
    // the map holds only nonzero values.
    DWORD value = (t.flags.count(key) ? t.flags[key] : 0);
    value = (value & ~mask) | (flags & mask);
    if (value)
        t.flags[key] = value;
    else
        t.flags.erase(key);
    return true;
}

} // namespace platform

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<platform::KernelObject> object = platform::LookupHandle(handle);
    // Both the lookup and the removal must succeed; either one failing reports
    // ERROR_INVALID_HANDLE.
    if (!object || !platform::RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    auto object = platform::LookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    platform::BeforeHandoff();
    return object->Wait(timeoutMs);
}

// Process handles, access and options are ignored. The new handle shares the source's object and
// gets the inherit flag only when asked.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL inherit, DWORD) {
    auto object = platform::LookupHandle(source);
    if (!object || !target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *target = platform::InsertHandle(std::move(object));
    if (inherit)
        platform::ChangeHandleFlags(*target, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return TRUE;
}

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
    // Only HANDLE_FLAG_INHERIT is kept from mask, so any other flag bits stay as they are.
    if (!platform::ChangeHandleFlags(handle, mask & HANDLE_FLAG_INHERIT, flags)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetHandleInformation(HANDLE handle, LPDWORD flags) {
    // A null flags pointer fails the same way as an unknown handle.
    if (!flags || !platform::HandleFlags(handle, *flags)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
