// Reading INI and INF files the way Windows' profile functions do: UTF-16LE
// files with a byte-order mark or ANSI ones, section and key names without
// case, ';' comment lines, a value's surrounding quotes removed.
// A file name without a folder is looked up in the Windows folder.
#pragma once

#include <optional>
#include <unordered_map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// The value of `key` in `section`, else `defaultValue` (its trailing blanks
// removed). A null key lists the section's keys, a null section lists the
// sections, each name zero-terminated and the list ended by a second zero.
// A buffer too small gets a truncated, terminated text and the result is
// size - 1 (size - 2 for lists).
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName);
// The value as a number (decimal, or hexadecimal after "0x"), else `defaultValue`.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);

namespace platform {

// A profile file's text parsed once, for a caller that looks up many values
// of one file it has just read: the answers the calls above give for it.
class ProfileText {
  public:
    // The text of a file's bytes: UTF-16LE after a byte-order mark, else ANSI.
    static std::u16string Decode(std::string_view bytes);
    explicit ProfileText(std::u16string_view text);

    // The value of `key` in `section` (names without case or outer blanks);
    // nullopt when either is missing.
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;
    // The sections' names in file order, or the keys of `section`.
    std::vector<std::u16string> Sections() const;
    std::vector<std::u16string> Keys(std::u16string_view section) const;

    struct Entry {
        std::u16string key;
        std::u16string value;
    };
    // Every line of `section` (of every section of that name) in file order,
    // a key repeated as often as the file repeats it.
    std::vector<const Entry*> Entries(std::u16string_view section) const;

  private:
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
    // Look-ups by name, so that a file of many keys is not
    // scanned once per key: the sections of a name, and the first entry
    // of a key ("section\0key").
    std::unordered_map<std::u16string, std::vector<std::size_t>> sectionsByName_;
    std::unordered_map<std::u16string, std::pair<std::size_t, std::size_t>> firstEntry_; // section, entry
};

} // namespace platform
