// Registry keys and values as rows of the machine database. Every function
// runs inside a machine_db transaction and throws machine_db::DbFault on a
// database fault (Transact turns it into a Windows error).
//
// A key row has a parent (0 for the hive roots "HKEY_LOCAL_MACHINE" and
// "HKEY_USERS"), its name as created and the name folded for lookups. Key ids
// are never reused, so a handle to a deleted key stays recognisably deleted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine_db.h"
#include "platform/records.h"
#include "platform/win_types.h"

namespace platform::registry {

using machine_db::Connection;
using KeyId = std::int64_t;

// Parent of the hive roots.
constexpr KeyId kHiveLevel = 0;
// Stands for a key that does not exist yet (a predefined key never written);
// no row has it as parent, so it reads as an empty key.
constexpr KeyId kAbsent = -1;

struct SubkeyRow {
    KeyId id = 0;
    std::u16string name;
    std::int64_t written = 0;
};

struct ValueRow {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// What a value found by its name holds.
struct ValueData {
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyCounts {
    DWORD subkeys = 0;
    DWORD maxSubkeyName = 0; // characters
    DWORD values = 0;
    DWORD maxValueName = 0; // characters
    DWORD maxValueData = 0; // bytes
    std::int64_t written = 0;
};

bool KeyExists(Connection& c, KeyId key);
// Makes the subkey `name` of `parent` as one step of a write made at
// `written` (WriteTime); when the parent was made by that same write
// (`parentMade`) it already has that time. `lastWrite`: the new key is the
// last write of the call's work.
KeyId AddSubkey(Connection& c, KeyId parent, std::u16string_view name, std::int64_t written, bool parentMade,
                bool lastWrite = false);
// Now, as a last-write time.
std::int64_t WriteTime();

// How far a path of keys exists below a key.
struct PathEnd {
    KeyId id = kAbsent;    // the deepest key of the path found
    std::size_t names = 0; // how many of the path's names lead to it
    bool whole = false;    // whether that is the path's last key
};
// Follows `path` (names folded as lookups compare them, joined by one
// separator; not empty) below `from`.
PathEnd FindKeyPath(Connection& c, KeyId from, std::string path);
// Subkeys in case-insensitive alphabetical order.
std::vector<SubkeyRow> Subkeys(Connection& c, KeyId parent);
std::optional<SubkeyRow> SubkeyAt(Connection& c, KeyId parent, DWORD index);
// Deletes `key`, its values and every key below it (`keepKey`: only what it holds).
void DeleteTree(Connection& c, KeyId key, bool keepKey);

std::optional<ValueData> FindValue(Connection& c, KeyId key, std::u16string_view name);
// Values in the order they were first created.
std::vector<ValueRow> Values(Connection& c, KeyId key);
std::optional<ValueRow> ValueAt(Connection& c, KeyId key, DWORD index);
// Replaces the data of an existing value in place (keeping its position) or
// adds it, as the last write of a call's work.
void SetValue(Connection& c, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
// SetValue without the key's last-write touch, for several values written at once.
void StoreValue(Connection& c, KeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data);
bool DeleteValue(Connection& c, KeyId key, std::u16string_view name);

KeyCounts CountKey(Connection& c, KeyId key);
// Marks the key as written now (its last-write time).
void Touch(Connection& c, KeyId key);

FILETIME ToFileTime(std::int64_t written);

} // namespace platform::registry
