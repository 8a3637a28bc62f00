// Open registry keys of this process (HKEY values) and the paths of the
// predefined keys. HKEY_CURRENT_USER is HKEY_USERS\<user SID>;
// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_db.h"
#include "platform/registry.h"
#include "platform/win_errors.h"
#include "registry_store.h"

namespace platform::registry {

struct OpenKey {
    KeyId id = kAbsent;        // the key's row; unused for a predefined key
    HKEY predefined = nullptr; // set for the predefined keys and handles opened on them without a path
    ACCESS_MASK access = 0;
};

// The open key behind a handle; false for a closed or unknown handle.
bool LookupKey(HKEY key, OpenKey& open);
HKEY InsertKey(const OpenKey& open);
bool RemoveKey(HKEY key);

// The row of an open key, inside a transaction. A predefined key that was
// never written has no row yet: it is made when `create`, else kAbsent.
// ERROR_KEY_DELETED when the key was deleted after it was opened.
DWORD ResolveKey(Connection& c, const OpenKey& open, bool create, KeyId& id);

// A sub-key path "a\b\c", read in place: its names lie between separators,
// and doubled or trailing separators name nothing.
class KeyPath {
  public:
    explicit KeyPath(LPCWSTR path) : rest_(path ? std::u16string_view(path) : std::u16string_view()) {}
    explicit KeyPath(std::u16string_view path) : rest_(path) {}
    // A leading separator is ERROR_BAD_PATHNAME, as Windows answers.
    DWORD Check() const {
        return !rest_.empty() && rest_.front() == u'\\' ? ERROR_BAD_PATHNAME : ERROR_SUCCESS;
    }
    bool Empty() const { return rest_.find_first_not_of(u'\\') == std::u16string_view::npos; }
    // Takes the next name; false when none is left.
    bool Next(std::u16string_view& name);
    // The names folded as look-ups compare them, joined by one separator.
    std::string Folded() const;

  private:
    std::u16string_view rest_;
};

// The key at `path` below `from`. When it is missing, the keys missing on
// the way are made if `create`, else the answer is kAbsent; `made` tells
// whether any key was made. `lastWrite`: making them is the last write of
// the call's work (a single key made then needs no savepoint).
KeyId OpenPath(Connection& c, KeyId from, KeyPath path, bool create, bool* made = nullptr,
               bool lastWrite = false);

// Runs `work` on the key behind `key` in a transaction of `access`, after
// checking the handle and that it was opened with `needed` rights.
template <class Work>
LONG WithKey(HKEY key, ACCESS_MASK needed, machine_db::Access access, bool create, Work&& work) {
    OpenKey open;
    if (!LookupKey(key, open))
        return ERROR_INVALID_HANDLE;
    if ((open.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    // Handed over as one reference, the transaction's function needs no
    // memory of its own: every registry call comes here.
    struct Call {
        const OpenKey& open;
        bool create;
        Work& work;
    } call{open, create, work};
    return static_cast<LONG>(machine_db::Transact(access, [&call](Connection& c) -> DWORD {
        KeyId id;
        DWORD error = ResolveKey(c, call.open, call.create, id);
        return error != ERROR_SUCCESS ? error : static_cast<DWORD>(call.work(c, id));
    }));
}

// Out-parameters as the registry functions fill them. A name needs room for
// its terminator and reports its length without it; data is copied exactly
// as stored, and a short buffer gets ERROR_MORE_DATA with the size needed.
DWORD CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD chars);
DWORD CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size);

// Keeps exceptions (out of memory) from leaving a registry function.
template <class F> LONG Guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return ERROR_OUTOFMEMORY;
    }
}

} // namespace platform::registry
