// GUIDs: the 16-byte identifier with Windows' field layout, its text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and comparison.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
using IID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

// The braced upper-case text; returns its length with the terminator (39),
// or 0 when `size` is below that.
int StringFromGUID2(REFGUID guid, LPWSTR text, int size);

namespace platform {

std::u16string GuidText(const GUID& guid); // "{...}", upper case
// Reads the braced text in either case; false for anything else.
bool ParseGuid(std::u16string_view text, GUID& guid);

} // namespace platform
