#include "registry_handles.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <unordered_map>

#include "platform/machine.h"
#include "platform/machine_settings.h"
#include "platform/text.h"
#include "platform/win_errors.h"

namespace platform {
namespace {

std::uint32_t fnv1a(std::string_view text, std::uint32_t seed) {
    std::uint32_t h = seed;
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

} // namespace

std::u16string CurrentUserSid() {
    // Stable for a user name (in any case), shaped as a local account's SID.
    // Every HKEY_CURRENT_USER access asks: the last user's answer is kept.
    struct LastSid {
        std::mutex lock;
        std::u16string userName, sid;
    };
    static auto& last = *new LastSid;
    std::u16string userName = GetMachineSettings().userName;
    std::lock_guard g(last.lock);
    if (last.sid.empty() || last.userName != userName) {
        std::string user = ToUtf8(FoldCase(userName));
        std::string sid = "S-1-5-21-" + std::to_string(fnv1a(user, 2166136261u)) + "-" +
                          std::to_string(fnv1a(user, 0x9E3779B9u)) + "-" +
                          std::to_string(fnv1a(user, 0x85EBCA6Bu)) + "-1001";
        last.sid = ToUtf16(sid);
        last.userName = std::move(userName);
    }
    return last.sid;
}

} // namespace platform

namespace platform::registry {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, OpenKey> keys;
    // Handles are never reused, so a closed one stays invalid.
    ULONG_PTR next = 0x1000;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

// Open keys name rows of one machine's database; none survive a switch.
const int g_resetHook = AddMachineResetHook([] {
    auto& t = table();
    std::lock_guard g(t.lock);
    t.keys.clear();
});

bool isPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS;
}

// The key names from the hive level down to a predefined key. Filled in
// place: a name may lie in `sid`.
struct PredefinedPath {
    std::array<std::u16string_view, 3> names;
    std::size_t count = 0;
    std::u16string sid;
};

void predefinedPath(HKEY key, PredefinedPath& path) {
    if (key == HKEY_LOCAL_MACHINE) {
        path.names = {u"HKEY_LOCAL_MACHINE"};
        path.count = 1;
    } else if (key == HKEY_USERS) {
        path.names = {u"HKEY_USERS"};
        path.count = 1;
    } else if (key == HKEY_CURRENT_USER) {
        path.sid = CurrentUserSid();
        path.names = {u"HKEY_USERS", path.sid};
        path.count = 2;
    } else {
        path.names = {u"HKEY_LOCAL_MACHINE", u"SOFTWARE", u"Classes"};
        path.count = 3;
    }
}

} // namespace

bool LookupKey(HKEY key, OpenKey& open) {
    if (isPredefined(key)) {
        open = OpenKey{kAbsent, key, KEY_ALL_ACCESS};
        return true;
    }
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.keys.find(reinterpret_cast<ULONG_PTR>(key));
    if (it == t.keys.end())
        return false;
    open = it->second;
    return true;
}

HKEY InsertKey(const OpenKey& open) {
    auto& t = table();
    std::lock_guard g(t.lock);
    ULONG_PTR value = t.next;
    t.next += 4;
    t.keys.emplace(value, open);
    return reinterpret_cast<HKEY>(value);
}

bool RemoveKey(HKEY key) {
    auto& t = table();
    std::lock_guard g(t.lock);
    return t.keys.erase(reinterpret_cast<ULONG_PTR>(key)) > 0;
}

DWORD ResolveKey(Connection& c, const OpenKey& open, bool create, KeyId& id) {
    if (!open.predefined) {
        if (!KeyExists(c, open.id))
            return ERROR_KEY_DELETED;
        id = open.id;
        return ERROR_SUCCESS;
    }
    id = kHiveLevel;
    PredefinedPath path;
    predefinedPath(open.predefined, path);
    for (std::u16string_view name : std::span(path.names).first(path.count)) {
        KeyId next = FindSubkey(c, id, name);
        if (next == kAbsent) {
            if (!create) {
                id = kAbsent;
                return ERROR_SUCCESS;
            }
            next = AddSubkey(c, id, name);
        }
        id = next;
    }
    return ERROR_SUCCESS;
}

DWORD SplitKeyPath(LPCWSTR path, std::vector<std::u16string>& names) {
    names.clear();
    if (!path)
        return ERROR_SUCCESS;
    std::u16string_view rest(path);
    if (!rest.empty() && rest.front() == u'\\')
        return ERROR_BAD_PATHNAME;
    while (!rest.empty()) {
        auto sep = rest.find(u'\\');
        auto name = rest.substr(0, sep);
        if (!name.empty())
            names.emplace_back(name);
        rest = sep == std::u16string_view::npos ? std::u16string_view() : rest.substr(sep + 1);
    }
    return ERROR_SUCCESS;
}

KeyId WalkPath(Connection& c, KeyId from, const std::vector<std::u16string>& names) {
    KeyId id = from;
    for (const auto& name : names) {
        if (id == kAbsent)
            break;
        id = FindSubkey(c, id, name);
    }
    return id;
}

LONG WithKey(HKEY key, ACCESS_MASK needed, machine_db::Access access, bool create,
             const std::function<DWORD(Connection&, KeyId)>& work) {
    OpenKey open;
    if (!LookupKey(key, open))
        return ERROR_INVALID_HANDLE;
    if ((open.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return static_cast<LONG>(machine_db::Transact(access, [&](Connection& c) -> DWORD {
        KeyId id;
        DWORD error = ResolveKey(c, open, create, id);
        return error != ERROR_SUCCESS ? error : work(c, id);
    }));
}

DWORD CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD chars) {
    if (name.size() + 1 > *chars)
        return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = u'\0';
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

DWORD CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
    if (!size)
        return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(data.size());
    DWORD room = *size;
    *size = needed;
    if (!buffer)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    std::copy(data.begin(), data.end(), buffer);
    return ERROR_SUCCESS;
}

} // namespace platform::registry
