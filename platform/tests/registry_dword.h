// One-byte DWORD values under HKEY_LOCAL_MACHINE, for tests of the database
// under the registry.
#pragma once

#include "platform/registry.h"
#include "platform/win_errors.h"

inline LONG setDword(const char16_t* keyPath, const char16_t* name, BYTE value) {
    HKEY key = nullptr;
    LONG rc =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    BYTE data[4] = {value, 0, 0, 0};
    rc = RegSetValueExW(key, name, 0, REG_DWORD, data, 4);
    RegCloseKey(key);
    return rc;
}

// The value's first byte, or -(error).
inline int readDword(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return -rc;
    BYTE data[4] = {};
    DWORD size = 4;
    rc = RegQueryValueExW(key, name, nullptr, nullptr, data, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? data[0] : -rc;
}
