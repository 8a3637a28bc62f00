// A small key object over the public registry calls, for the families that
// keep their state in the registry where Windows keeps it (the spooler,
// services, devices), so any process reads it with RegOpenKeyExW.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/win_errors.h"

namespace platform {

// Named values of one key read together (RegKey::Read): a record's fields
// from one state of the machine, in one read of the store. Each reads as
// the key's own accessor of the same name would have read it then.
class RegValues {
  public:
    std::optional<std::u16string> String(const char16_t* name) const;
    std::u16string StringOr(const char16_t* name, const std::u16string& fallback = {}) const {
        return String(name).value_or(fallback);
    }
    std::optional<DWORD> Dword(const char16_t* name) const;
    DWORD DwordOr(const char16_t* name, DWORD fallback = 0) const { return Dword(name).value_or(fallback); }
    bool Raw(const char16_t* name, DWORD& type, std::vector<BYTE>& data) const;

  private:
    friend class RegKey;
    struct Value {
        std::u16string_view name;
        bool found = false;
        DWORD type = 0;
        std::vector<BYTE> data;
    };
    // The value read under `name`; null for a name that was not asked for.
    const Value* find(std::u16string_view name) const;
    std::vector<Value> values_;
};

// Values of one key written together by RegKey::Set, in the order added.
// Names are literals (or outlive the list); data is copied in, encoded as
// the key's setter of the same name encodes it.
class RegValueList {
  public:
    RegValueList& String(const char16_t* name, const std::u16string& value);
    RegValueList& Dword(const char16_t* name, DWORD value);
    RegValueList& Qword(const char16_t* name, ULONGLONG value);
    RegValueList& MultiString(const char16_t* name, const std::vector<std::u16string>& values);
    RegValueList& Raw(const char16_t* name, DWORD type, const BYTE* data, DWORD size);

  private:
    friend class RegKey;
    struct Value {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
        LONG refused; // what RegSetValueExW answers for this value before it looks at the key
    };
    std::vector<Value> values_;
};

class RegKey {
  public:
    RegKey() = default;
    ~RegKey();
    RegKey(RegKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // HKLM\<path>; false (and `error` set) when missing or unreadable.
    static bool Open(const std::u16string& path, RegKey& key, LONG* error = nullptr);
    static bool Create(const std::u16string& path, RegKey& key, LONG* error = nullptr);
    static bool Exists(const std::u16string& path);
    static LONG DeleteTree(const std::u16string& path);

    HKEY get() const { return key_; }

    std::optional<std::u16string> String(const char16_t* name) const;
    std::u16string StringOr(const char16_t* name, const std::u16string& fallback = {}) const {
        return String(name).value_or(fallback);
    }
    std::optional<DWORD> Dword(const char16_t* name) const;
    DWORD DwordOr(const char16_t* name, DWORD fallback = 0) const { return Dword(name).value_or(fallback); }
    std::optional<ULONGLONG> Qword(const char16_t* name) const;
    // Raw value with its type.
    bool Raw(const char16_t* name, DWORD& type, std::vector<BYTE>& data) const;
    // Texts of a REG_MULTI_SZ, without the empty end marker.
    std::vector<std::u16string> MultiString(const char16_t* name) const;
    // The values `names` (literals that outlive the result), read together.
    RegValues Read(std::initializer_list<const char16_t*> names) const;

    LONG SetString(const char16_t* name, const std::u16string& value);
    LONG SetDword(const char16_t* name, DWORD value);
    LONG SetQword(const char16_t* name, ULONGLONG value);
    LONG SetRaw(const char16_t* name, DWORD type, const BYTE* data, DWORD size);
    LONG SetMultiString(const char16_t* name, const std::vector<std::u16string>& values);
    // Every value of `values` in one registry write: all stored, in order, or
    // none, with the error the first failing one-by-one write would give.
    LONG Set(const RegValueList& values);
    LONG DeleteValue(const char16_t* name);

    std::vector<std::u16string> SubKeys() const;
    std::vector<std::u16string> ValueNames() const;

  private:
    // Open and Create: `key` takes `h` when `rc` says the call succeeded.
    static bool Adopt(LONG rc, HKEY h, RegKey& key, LONG* error);

    HKEY key_ = nullptr;
};

std::u16string JoinKey(const std::u16string& a, const std::u16string& b);

} // namespace platform
