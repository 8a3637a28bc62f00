// Registry functions on keys: create, open, close, delete, enumerate, count.
#include <optional>

#include "platform/registry.h"
#include "platform/win_errors.h"
#include "registry_handles.h"

using namespace platform::registry;
using platform::machine_db::Access;

namespace {

// The registry has one view; the 32/64-bit view flags select nothing here.
ACCESS_MASK keyRights(ACCESS_MASK sam) {
    // Only the two view bits are cleared, so KEY_READ | KEY_WOW64_64KEY becomes KEY_READ.
    return sam & ~static_cast<ACCESS_MASK>(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
}

} // namespace

// The class, options and security arguments are ignored. *result is null on every failure.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, ACCESS_MASK sam, void*, PHKEY result,
                     LPDWORD disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&]() -> LONG {
        OpenKey parent;
        // The parent is looked up first, so its rights and predefined root can be copied.
        if (!LookupKey(key, parent))
            return ERROR_INVALID_HANDLE;
        // With an empty subkey, the new handle names the parent itself, with the rights asked for
        // here.
        OpenKey opened = parent;
        opened.access = keyRights(sam);
        DWORD how = REG_OPENED_EXISTING_KEY;
        // WithKey needs no rights here (0). The parent's KEY_CREATE_SUB_KEY only decides whether
        // missing keys may be made.
        LONG error = WithKey(key, 0, Access::Write, true, [&](Connection& c, KeyId id) -> DWORD {
            KeyPath path(subKey);
            if (DWORD e = path.Check(); e != ERROR_SUCCESS)
                return e;
            // Reset because the transaction may run again.
            how = REG_OPENED_EXISTING_KEY;
            if (path.Empty())
                return ERROR_SUCCESS;
            bool made = false;
            // Without KEY_CREATE_SUB_KEY a missing key is not made. It comes back kAbsent and the
            // call answers ERROR_ACCESS_DENIED.
            KeyId found = OpenPath(c, id, path, (parent.access & KEY_CREATE_SUB_KEY) != 0, &made, true);
            if (found == kAbsent)
                return ERROR_ACCESS_DENIED;
            if (made)
                how = REG_CREATED_NEW_KEY;
            opened = OpenKey{found, nullptr, keyRights(sam)};
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            return error;
        *result = InsertKey(opened);
        if (disposition)
            *disposition = how;
        return ERROR_SUCCESS;
    });
}

// The rights asked for are recorded but not checked against the parent's, because WithKey needs 0.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, ACCESS_MASK sam, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return Guarded([&]() -> LONG {
        OpenKey opened;
        if (!LookupKey(key, opened))
            return ERROR_INVALID_HANDLE;
        opened.access = keyRights(sam);
        LONG error = WithKey(key, 0, Access::Read, false, [&](Connection& c, KeyId id) -> DWORD {
            KeyPath path(subKey);
            if (DWORD e = path.Check(); e != ERROR_SUCCESS)
                return e;
            if (path.Empty())
                return ERROR_SUCCESS; // a new handle to the same key
            KeyId found = OpenPath(c, id, path, false);
            // Both a missing key and a missing part of its path end here.
            if (found == kAbsent)
                return ERROR_FILE_NOT_FOUND;
            opened = OpenKey{found, nullptr, keyRights(sam)};
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            return error;
        *result = InsertKey(opened);
        return ERROR_SUCCESS;
    });
}

// A predefined key answers LookupKey with itself as `predefined` and is left open. A handle opened
// on a root with an empty path has a different value, so it is removed. A second close answers
// ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key) {
    OpenKey open;
    if (!LookupKey(key, open))
        return ERROR_INVALID_HANDLE;
    if (open.predefined == key)
        return ERROR_SUCCESS; // the predefined keys stay open
    return RemoveKey(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        // The lookup shows whether the handle names a root.
        OpenKey open;
        if (!LookupKey(key, open))
            return ERROR_INVALID_HANDLE;
        return WithKey(key, 0, Access::Write, false, [&](Connection& c, KeyId id) -> DWORD {
            KeyPath path(subKey);
            if (DWORD e = path.Check(); e != ERROR_SUCCESS)
                return e;
            // On a key that is not a root, an empty path leaves `target` as the key itself, which
            // is then deleted.
            if (path.Empty() && open.predefined)
                return ERROR_ACCESS_DENIED; // the roots cannot go
            KeyId target = OpenPath(c, id, path, false);
            if (target == kAbsent)
                return ERROR_FILE_NOT_FOUND;
            // Any subkey at index 0 means the key is not empty.
            if (SubkeyAt(c, target, 0))
                return ERROR_ACCESS_DENIED; // Windows refuses a key that still has subkeys
            // The `false` argument removes the key itself. RegDeleteTreeW passes `true` to keep
            // the key and empty it.
            DeleteTree(c, target, false);
            return ERROR_SUCCESS;
        });
    });
}

// There is no null check: a null subkey reads as an empty path and empties the key.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    return Guarded([&]() -> LONG {
        return WithKey(key, 0, Access::Write, false, [&](Connection& c, KeyId id) -> DWORD {
            KeyPath path(subKey);
            if (DWORD e = path.Check(); e != ERROR_SUCCESS)
                return e;
            if (path.Empty()) {
                // Without a subkey: empties the key and keeps it.
                if (id != kAbsent)
                    DeleteTree(c, id, true);
                return ERROR_SUCCESS;
            }
            KeyId target = OpenPath(c, id, path, false);
            if (target == kAbsent)
                return ERROR_FILE_NOT_FOUND;
            DeleteTree(c, target, false);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPWSTR cls,
                   LPDWORD clsChars, FILETIME* lastWrite) {
    // `reserved` must be null, and a class buffer needs its size.
    if (!name || !nameChars || reserved || (cls && !clsChars))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        std::optional<SubkeyRow> row;
        LONG error =
            WithKey(key, KEY_ENUMERATE_SUB_KEYS, Access::Read, false, [&](Connection& c, KeyId id) -> DWORD {
                row = SubkeyAt(c, id, index);
                // An index past the last subkey answers ERROR_NO_MORE_ITEMS.
                return row ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
            });
        if (error != ERROR_SUCCESS)
            return error;
        // A short buffer answers ERROR_MORE_DATA, and *nameChars, the class and the time are not
        // set. For example, "abc" needs *nameChars of at least 4.
        if (DWORD e = CopyName(row->name, name, nameChars); e != ERROR_SUCCESS)
            return static_cast<LONG>(e);
        // Keys carry no class.
        if (cls && *clsChars > 0)
            cls[0] = u'\0';
        if (clsChars)
            *clsChars = 0;
        if (lastWrite)
            *lastWrite = ToFileTime(row->written);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsChars, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen,
                      LPDWORD maxValueLen, LPDWORD securityDescriptor, FILETIME* lastWrite) {
    if (reserved || (cls && !clsChars))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        KeyCounts counts;
        LONG error =
            WithKey(key, KEY_QUERY_VALUE, Access::Read, false, [&](Connection& c, KeyId id) -> DWORD {
                counts = CountKey(c, id);
                return ERROR_SUCCESS;
            });
        if (error != ERROR_SUCCESS)
            return error;
        if (cls && *clsChars > 0)
            cls[0] = u'\0';
        if (clsChars)
            *clsChars = 0;
        if (subKeys)
            *subKeys = counts.subkeys;
        if (maxSubKeyLen)
            *maxSubKeyLen = counts.maxSubkeyName;
        if (maxClassLen)
            *maxClassLen = 0;
        if (values)
            *values = counts.values;
        if (maxValueNameLen)
            *maxValueNameLen = counts.maxValueName;
        if (maxValueLen)
            *maxValueLen = counts.maxValueData;
        // Keys carry no class and no security descriptor, so the sizes for both are 0.
        if (securityDescriptor)
            *securityDescriptor = 0;
        if (lastWrite)
            *lastWrite = ToFileTime(counts.written);
        return ERROR_SUCCESS;
    });
}
