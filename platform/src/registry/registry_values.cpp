// Registry functions on values: query, set, delete, enumerate.
#include <optional>

#include "platform/registry.h"
#include "platform/win_errors.h"
#include "registry_handles.h"

using namespace platform::registry;
using platform::machine_db::Access;

namespace {

// A null name is the key's default value, the one named "".
std::u16string_view valueName(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

} // namespace

// Arguments are checked before the database is touched: a non-null reserved pointer, or a data
// buffer without a size, fails at once with ERROR_INVALID_PARAMETER.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        std::optional<ValueData> value;
        // The lookup runs inside WithKey with KEY_QUERY_VALUE read access, and the found value is
        // carried out in `value`, so copying into the caller's buffers happens after WithKey
        // returns. A missing name gives ERROR_FILE_NOT_FOUND.
        LONG error = WithKey(key, KEY_QUERY_VALUE, Access::Read, false, [&](Connection& c, KeyId id) -> DWORD {
            value = FindValue(c, id, valueName(name));
            return value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
        if (error != ERROR_SUCCESS)
            return error;
        if (type)
            *type = value->type;
        // Exactly the stored bytes: no terminator is added to a string stored without one.
        return static_cast<LONG>(CopyData(value->data, data, size));
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        // A null data pointer with size 0 becomes an empty span, so an empty value is stored.
        std::span<const BYTE> bytes(data, data ? size : 0);
        return WithKey(key, KEY_SET_VALUE, Access::Write, true, [&](Connection& c, KeyId id) -> DWORD {
            // SetValue touches the key's last-write time first, then stores the value; an existing
            // value keeps its position and its name's case.
            SetValue(c, id, valueName(name), type, bytes);
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
    return Guarded([&]() -> LONG {
        return WithKey(key, KEY_SET_VALUE, Access::Write, false, [&](Connection& c, KeyId id) -> DWORD {
            // DeleteValue returns false when no row matched, which becomes ERROR_FILE_NOT_FOUND;
            // the key's time is touched only when a value was removed.
            return DeleteValue(c, id, valueName(name)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD size) {
    if (!name || !nameChars || reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        std::optional<ValueRow> value;
        LONG error = WithKey(key, KEY_QUERY_VALUE, Access::Read, false, [&](Connection& c, KeyId id) -> DWORD {
            // The index follows creation order because ValueAt orders by id, so deleting a value
            // shifts every later index down by one. An index past the last value gives
            // ERROR_NO_MORE_ITEMS.
            value = ValueAt(c, id, index);
            return value ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS;
        });
        if (error != ERROR_SUCCESS)
            return error;
        // The name is copied first, so when that copy fails its error is returned and type and
        // data are left unwritten.
        if (DWORD e = CopyName(value->name, name, nameChars); e != ERROR_SUCCESS)
            return static_cast<LONG>(e);
        if (type)
            *type = value->type;
        return static_cast<LONG>(CopyData(value->data, data, size));
    });
}
