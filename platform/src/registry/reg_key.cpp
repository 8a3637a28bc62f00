/*
 * Wraps an HKEY opened below HKEY_LOCAL_MACHINE and reads and writes its values, subkeys and
 * names. Open, Create, DeleteTree, SetRaw, DeleteValue and ValueNames go through the public Reg*
 * functions. Raw, Read, Set and SubKeys go straight to the store with registry::WithKey inside
 * registry::Guarded, so each is one transaction. RegValues holds what one Read found, and
 * RegValueList gathers encoded values for one Set. TextOf and DwordOf decode for both RegKey and
 * RegValues, so a value reads the same either way.
 */
#include "reg_key.h"

#include "platform/bytes.h"
#include "registry_handles.h"
#include "registry_store.h"

namespace platform {

// A moved-from RegKey, or one never opened, holds nullptr and closes nothing.
RegKey::~RegKey() {
    if (key_)
        RegCloseKey(key_);
}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    // Without this check, a self-move would close the handle it is about to keep.
    if (this != &other) {
        if (key_)
            RegCloseKey(key_);
        key_ = other.key_;
        // Nulling the source keeps its destructor from closing the handle that moved here.
        other.key_ = nullptr;
    }
    return *this;
}

// `error` gets the call's code even on success. On failure `key` keeps whatever it held.
bool RegKey::Adopt(LONG rc, HKEY h, RegKey& key, LONG* error) {
    if (error)
        *error = rc;
    if (rc != ERROR_SUCCESS)
        return false;
    // Assigning a fresh RegKey closes any handle `key` held before it takes `h`.
    key = RegKey();
    key.key_ = h;
    return true;
}

bool RegKey::Open(const std::u16string& path, RegKey& key, LONG* error) {
    HKEY h = nullptr;
    // The key is opened with full rights. `path` is relative to HKEY_LOCAL_MACHINE.
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &h);
    return Adopt(rc, h, key, error);
}

bool RegKey::Create(const std::u16string& path, RegKey& key, LONG* error) {
    HKEY h = nullptr;
    // Missing keys along `path` are made. An existing key is opened as it is.
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr);
    return Adopt(rc, h, key, error);
}

bool RegKey::Exists(const std::u16string& path) {
    RegKey key;
    // Any failure counts as missing, not only ERROR_FILE_NOT_FOUND. The handle closes when `key`
    // leaves scope.
    return Open(path, key);
}

LONG RegKey::DeleteTree(const std::u16string& path) {
    LONG rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    if (rc != ERROR_SUCCESS)
        return rc;
    // The tree call takes the key itself as well.
    rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    // For example, once the tree call has removed A\B, deleting A\B again answers
    // ERROR_FILE_NOT_FOUND, which means success here. Any other error is passed on.
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

// A null name reads the default value, as an empty view. On any failure `type` and `data` are left
// untouched.
bool RegKey::Raw(const char16_t* name, DWORD& type, std::vector<BYTE>& data) const {
    // One read of the store, rather than one for the size and one for the data.
    std::optional<registry::ValueData> value;
    LONG rc = registry::Guarded([&]() -> LONG {
        return registry::WithKey(key_, KEY_QUERY_VALUE, machine_db::Access::Read, false,
                                 [&](registry::Connection& c, registry::KeyId id) -> DWORD {
                                     value = registry::FindValue(
                                         c, id, name ? std::u16string_view(name) : std::u16string_view());
                                     return value ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
                                 });
    });
    // rc is ERROR_FILE_NOT_FOUND for a missing value, WithKey's handle or rights error, or
    // Guarded's ERROR_OUTOFMEMORY. `value` is filled only on success.
    if (rc != ERROR_SUCCESS)
        return false;
    type = value->type;
    data = std::move(value->data);
    return true;
}

// Reads whole 16-bit units only. A 7-byte value gives 3 units and its odd last byte is dropped.
static std::u16string UnitsOf(const std::vector<BYTE>& data) {
    ByteReader reader(data.data(), data.size());
    return reader.u16string(data.size() / 2);
}

// A string value's text up to its first terminator; none for other types.
static std::optional<std::u16string> TextOf(DWORD type, const std::vector<BYTE>& data) {
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    // For example, the units h, i, 0, x give "hi". With no terminator stored, every unit is kept.
    std::u16string text = UnitsOf(data);
    if (auto end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}

static std::optional<DWORD> DwordOf(DWORD type, const std::vector<BYTE>& data) {
    // REG_DWORD_BIG_ENDIAN, or a REG_DWORD of any other size, reads as no value.
    if (type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    return GetU32LE(data, 0);
}

std::optional<std::u16string> RegKey::String(const char16_t* name) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    // A missing value, a failed read and a type other than a string all give nullopt, so
    // StringOr's fallback covers each of them.
    return Raw(name, type, data) ? TextOf(type, data) : std::nullopt;
}

std::optional<DWORD> RegKey::Dword(const char16_t* name) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    return Raw(name, type, data) ? DwordOf(type, data) : std::nullopt;
}

// Entries keep views of the callers' names. A duplicated name is read twice, and find answers with
// its first entry.
RegValues RegKey::Read(std::initializer_list<const char16_t*> names) const {
    RegValues read;
    for (const char16_t* name : names)
        read.values_.push_back({name ? std::u16string_view(name) : std::u16string_view(), false, 0, {}});
    // Every name is looked up inside one read transaction.
    LONG rc = registry::Guarded([&]() -> LONG {
        return registry::WithKey(key_, KEY_QUERY_VALUE, machine_db::Access::Read, false,
                                 [&](registry::Connection& c, registry::KeyId id) -> DWORD {
                                     // A transaction may run again: each run reads every value afresh.
                                     for (auto& value : read.values_) {
                                         auto row = registry::FindValue(c, id, value.name);
                                         value.found = row.has_value();
                                         value.type = row ? row->type : 0;
                                         // The data is cleared for a missing row, so a rerun keeps
                                         // no data from an earlier run.
                                         value.data = row ? std::move(row->data) : std::vector<BYTE>();
                                     }
                                     return ERROR_SUCCESS;
                                 });
    });
    // On a failed read, such as a bad handle or missing rights, every name reads as missing.
    // Values partly read in a failed run are never reported as found.
    if (rc != ERROR_SUCCESS)
        for (auto& value : read.values_)
            value.found = false;
    return read;
}

// A linear search with exact, case-sensitive comparison. A name asked in a different case from the
// one given to Read is not found, though the store's look-up folds case.
const RegValues::Value* RegValues::find(std::u16string_view name) const {
    for (const auto& value : values_)
        if (value.name == name)
            return &value;
    return nullptr;
}

bool RegValues::Raw(const char16_t* name, DWORD& type, std::vector<BYTE>& data) const {
    const Value* value = find(name ? std::u16string_view(name) : std::u16string_view());
    if (!value || !value->found)
        return false;
    type = value->type;
    // Copied rather than moved, so the same value can be read again.
    data = value->data;
    return true;
}

std::optional<std::u16string> RegValues::String(const char16_t* name) const {
    const Value* value = find(name);
    return value && value->found ? TextOf(value->type, value->data) : std::nullopt;
}

std::optional<DWORD> RegValues::Dword(const char16_t* name) const {
    const Value* value = find(name);
    return value && value->found ? DwordOf(value->type, value->data) : std::nullopt;
}

// The low half comes from bytes 0 to 3 and the high half from bytes 4 to 7. For example, 01 00 00
// 00 02 00 00 00 gives 0x200000001.
std::optional<ULONGLONG> RegKey::Qword(const char16_t* name) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Raw(name, type, data) || type != REG_QWORD || data.size() != 8)
        return std::nullopt;
    return static_cast<ULONGLONG>(GetU32LE(data, 0)) | (static_cast<ULONGLONG>(GetU32LE(data, 4)) << 32);
}

// A wrong type or a failed read gives an empty list, the same as a missing value. For example,
// "a\0b\0\0" gives {a, b}.
std::vector<std::u16string> RegKey::MultiString(const char16_t* name) const {
    DWORD type = 0;
    std::vector<BYTE> data;
    std::vector<std::u16string> out;
    if (!Raw(name, type, data) || type != REG_MULTI_SZ)
        return out;
    std::u16string all = UnitsOf(data), current;
    for (char16_t c : all) {
        if (c != u'\0') {
            current += c;
            continue;
        }
        // The first empty string is the end marker, so "a\0\0b\0\0" gives only {a}.
        if (current.empty())
            break;
        out.push_back(current);
        current.clear();
    }
    // A last text with no terminator is still kept.
    if (!current.empty())
        out.push_back(current);
    return out;
}

RegValueList& RegValueList::Raw(const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
    // Null data with a nonzero size is recorded as refused instead of being read. Set then answers
    // ERROR_INVALID_PARAMETER for it. Null data with size 0 stores an empty value.
    bool refused = !data && size > 0;
    values_.push_back({name, type, refused ? std::vector<BYTE>() : std::vector<BYTE>(data, data + size),
                       refused ? LONG{ERROR_INVALID_PARAMETER} : LONG{ERROR_SUCCESS}});
    return *this;
}

RegValueList& RegValueList::String(const char16_t* name, const std::u16string& value) {
    std::vector<BYTE> data;
    ByteWriter w(data);
    w.u16string(value);
    // The terminator is stored, so "ab" takes 6 bytes.
    w.u16le(0);
    values_.push_back({name, REG_SZ, std::move(data), ERROR_SUCCESS});
    return *this;
}

RegValueList& RegValueList::Dword(const char16_t* name, DWORD value) {
    std::vector<BYTE> data;
    // Four little-endian bytes, the form DwordOf expects.
    ByteWriter(data).u32le(value);
    values_.push_back({name, REG_DWORD, std::move(data), ERROR_SUCCESS});
    return *this;
}

RegValueList& RegValueList::Qword(const char16_t* name, ULONGLONG value) {
    std::vector<BYTE> data;
    ByteWriter(data).u64le(value);
    values_.push_back({name, REG_QWORD, std::move(data), ERROR_SUCCESS});
    return *this;
}

// Each text gets its own terminator, then one more ends the list. {a, b} takes 10 bytes, and an
// empty list takes 2. An empty text inside the list writes an early double zero, and MultiString
// reads stop there.
RegValueList& RegValueList::MultiString(const char16_t* name, const std::vector<std::u16string>& values) {
    std::vector<BYTE> data;
    ByteWriter w(data);
    for (const auto& v : values) {
        w.u16string(v);
        w.u16le(0);
    }
    w.u16le(0);
    values_.push_back({name, REG_MULTI_SZ, std::move(data), ERROR_SUCCESS});
    return *this;
}

LONG RegKey::SetRaw(const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
    // Goes straight to RegSetValueExW, bypassing Set and its refused check.
    return RegSetValueExW(key_, name, 0, type, data, size);
}

// The single setters are one-value lists, so both encode alike.
LONG RegKey::SetString(const char16_t* name, const std::u16string& value) {
    return Set(RegValueList().String(name, value));
}

LONG RegKey::SetDword(const char16_t* name, DWORD value) {
    return Set(RegValueList().Dword(name, value));
}

LONG RegKey::SetQword(const char16_t* name, ULONGLONG value) {
    return Set(RegValueList().Qword(name, value));
}

LONG RegKey::SetMultiString(const char16_t* name, const std::vector<std::u16string>& values) {
    return Set(RegValueList().MultiString(name, values));
}

LONG RegKey::Set(const RegValueList& list) {
    const auto& values = list.values_;
    // An empty list succeeds without looking at the handle, even an invalid one.
    if (values.empty())
        return ERROR_SUCCESS;
    // One by one, a refused first value fails before the key is looked at.
    if (values.front().refused != ERROR_SUCCESS)
        return values.front().refused;
    // This is a write transaction with create set, so a predefined root that has no row yet is
    // made.
    return registry::Guarded([&]() -> LONG {
        return registry::WithKey(
            key_, KEY_SET_VALUE, machine_db::Access::Write, true,
            [&](registry::Connection& c, registry::KeyId id) -> DWORD {
                // The key's time first: a batch holds it, and a single
                // value's row is then the only write, which needs no savepoint.
                registry::Touch(c, id);
                // WriteAlone is asked for only when there is exactly one value.
                if (values.size() == 1)
                    c.WriteAlone();
                // A refusal rolls back the values stored before it.
                for (const auto& v : values) {
                    if (v.refused != ERROR_SUCCESS)
                        return static_cast<DWORD>(v.refused);
                    registry::StoreValue(c, id, v.name ? std::u16string_view(v.name) : std::u16string_view(),
                                         v.type, v.data);
                }
                return ERROR_SUCCESS;
            });
    });
}

LONG RegKey::DeleteValue(const char16_t* name) {
    return RegDeleteValueW(key_, name);
}

// Names by index until `next(i, name, &chars)` fails; `Chars` is the
// longest name the enumeration can give.
template <DWORD Chars, class Next> static std::vector<std::u16string> EnumNames(Next next) {
    // Enumeration stops at the first error of any kind, including ERROR_MORE_DATA. A name too long
    // for the buffer therefore ends the list there.
    std::vector<std::u16string> out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[Chars];
        // Reset on each pass, because the call overwrites it with the length of the name it found.
        DWORD chars = Chars;
        if (next(i, name, &chars) != ERROR_SUCCESS)
            break;
        out.emplace_back(name, chars);
    }
    return out;
}

std::vector<std::u16string> RegKey::SubKeys() const {
    // One read of the store rather than one per name, in the order an
    // enumeration by index gives, which stops at a name longer than it takes.
    std::vector<std::u16string> out;
    // The result of Guarded is ignored. A bad handle or missing KEY_ENUMERATE_SUB_KEYS gives no
    // names rather than an error.
    registry::Guarded([&]() -> LONG {
        return registry::WithKey(key_, KEY_ENUMERATE_SUB_KEYS, machine_db::Access::Read, false,
                                 [&](registry::Connection& c, registry::KeyId id) -> DWORD {
                                     out.clear(); // a transaction may run again
                                     for (auto& row : registry::Subkeys(c, id)) {
                                         // Names of 256 units or more end the list, together with
                                         // every name after them.
                                         if (row.name.size() >= 256)
                                             break;
                                         out.push_back(std::move(row.name));
                                     }
                                     return ERROR_SUCCESS;
                                 });
    });
    return out;
}

std::vector<std::u16string> RegKey::ValueNames() const {
    // One public RegEnumValueW call per index, using a 16384-unit buffer on the stack.
    return EnumNames<16384>([this](DWORD i, WCHAR* name, DWORD* chars) {
        return RegEnumValueW(key_, i, name, chars, nullptr, nullptr, nullptr, nullptr);
    });
}

std::u16string JoinKey(const std::u16string& a, const std::u16string& b) {
    // No check is made for empty parts. An empty `a` gives a leading separator, which
    // KeyPath::Check rejects as ERROR_BAD_PATHNAME.
    return a + u"\\" + b;
}

} // namespace platform
