// Removing a registry key's subkeys, deepest first.
#include <string>

#include "platform/registry.h"
#include "platform/win_errors.h"
#include "setup_engine/cleanup.h"

namespace {

constexpr std::size_t kMaxKeyPathChars = 259;

// The number of subkeys of an HKLM key; -1 when it cannot be opened.
long CountSubkeys(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    DWORD subkeys = 0;
    LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? static_cast<long>(subkeys) : -1;
}

} // namespace

void DeleteKeyTree(std::u16string_view keyPath) {
    const std::u16string path(keyPath);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key) !=
        ERROR_SUCCESS)
        return;
    // Subkeys that stay are passed over by moving the index past them.
    DWORD index = 0;
    for (;;) {
        WCHAR name[kMaxKeyPathChars + 1] = {};
        DWORD chars = kMaxKeyPathChars + 1;
        LONG result = RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        const std::u16string child = path + u"\\" + name;
        // A name or path too long for the buffer would be cut into another key.
        if (result != ERROR_SUCCESS || child.size() > kMaxKeyPathChars) {
            ++index;
            continue;
        }
        long subkeys = CountSubkeys(child);
        if (subkeys > 0) {
            DeleteKeyTree(child);
            subkeys = CountSubkeys(child);
        }
        if (subkeys != 0 || RegDeleteKeyW(key, name) != ERROR_SUCCESS)
            ++index;
    }
    RegCloseKey(key);
}
