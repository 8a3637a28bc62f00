#include "registry_handles.h"

#include <algorithm>
#include <array>
#include <map>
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
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE ||
           key == HKEY_USERS;
}

// The path of a predefined key from the hive level. It may lie in `built`.
std::u16string_view predefinedPath(HKEY key, std::u16string& built) {
    if (key == HKEY_LOCAL_MACHINE)
        return u"HKEY_LOCAL_MACHINE";
    if (key == HKEY_USERS)
        return u"HKEY_USERS";
    if (key == HKEY_CURRENT_USER) {
        built = u"HKEY_USERS\\" + CurrentUserSid();
        return built;
    }
    return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";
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

namespace {

// The rows of the hive roots HKEY_LOCAL_MACHINE and HKEY_USERS, found by
// nearly every registry call: kept with the look-ups the reads and the
// batch keep. A root is never deleted; one made by work that is undone
// goes with the kept answers, so only roots found are kept.
auto& keptRoots = *new machine_db::KeptAnswers<HKEY, KeyId>;
auto& batchRoots = *new machine_db::BatchAnswers<HKEY, KeyId>;

} // namespace

DWORD ResolveKey(Connection& c, const OpenKey& open, bool create, KeyId& id) {
    if (!open.predefined) {
        if (!KeyExists(c, open.id))
            return ERROR_KEY_DELETED;
        id = open.id;
        return ERROR_SUCCESS;
    }
    std::map<HKEY, KeyId, std::less<>>* roots = nullptr;
    if (open.predefined == HKEY_LOCAL_MACHINE || open.predefined == HKEY_USERS) {
        roots = keptRoots.Current();
        if (!roots)
            roots = batchRoots.Current();
        if (roots)
            if (auto it = roots->find(open.predefined); it != roots->end()) {
                id = it->second;
                return ERROR_SUCCESS;
            }
    }
    std::u16string built;
    id = OpenPath(c, kHiveLevel, KeyPath(predefinedPath(open.predefined, built)), create);
    if (roots && id != kAbsent)
        roots->emplace(open.predefined, id);
    return ERROR_SUCCESS;
}

bool KeyPath::Next(std::u16string_view& name) {
    while (!rest_.empty()) {
        auto sep = rest_.find(u'\\');
        name = rest_.substr(0, sep);
        rest_ = sep == std::u16string_view::npos ? std::u16string_view() : rest_.substr(sep + 1);
        if (!name.empty())
            return true;
    }
    return false;
}

std::string KeyPath::Folded() const {
    // Names are nearly always ASCII and paths written without empty names:
    // then the path folds character by character, in one pass.
    // Branch-free loops over plain pointers, which the compiler turns into
    // vector code: every registry call folds its path.
    const std::size_t size = rest_.size();
    const char16_t* in = rest_.data();
    std::string out(size, '\0');
    char* folded = out.data();
    char16_t seen = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t ch = in[i];
        seen |= ch;
        folded[i] = static_cast<char>(ch - (static_cast<char16_t>(ch - u'a') < 26 ? 32 : 0));
    }
    bool doubled = false;
    for (std::size_t i = 1; i < size; ++i)
        doubled |= (in[i] == u'\\') & (in[i - 1] == u'\\');
    if (seen < 0x80 && size > 0 && in[0] != u'\\' && in[size - 1] != u'\\' && !doubled)
        return out;
    out.clear();
    KeyPath names = *this;
    std::u16string_view name;
    while (names.Next(name)) {
        if (!out.empty())
            out += '\\';
        out += FoldedUtf8(name);
    }
    return out;
}

KeyId OpenPath(Connection& c, KeyId from, KeyPath path, bool create, bool* made, bool lastWrite) {
    if (made)
        *made = false;
    if (path.Empty())
        return from;
    PathEnd end = FindKeyPath(c, from, path.Folded());
    if (end.whole)
        return end.id;
    if (!create || end.id == kAbsent)
        return kAbsent;
    // Below the first missing key every key is new.
    std::u16string_view name;
    for (std::size_t i = 0; i < end.names; ++i)
        path.Next(name);
    // The keys are made by one write, at one time: each new parent already
    // has it, only the key that was there before is touched.
    const std::int64_t written = WriteTime();
    KeyId id = end.id;
    for (bool parentMade = false; path.Next(name); parentMade = true) {
        std::u16string_view next;
        id = AddSubkey(c, id, name, written, parentMade, lastWrite && !KeyPath(path).Next(next));
    }
    if (made)
        *made = true;
    return id;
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
