// The frame every store operation runs in: find the file, load it, work on
// one section, save when the work changed the tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cfgfile/cfg_object.h"
#include "cfgfile/settings_store.h"

namespace printprops {

inline constexpr const WCHAR* kFavoriteSection = u"savesetting";
inline constexpr const WCHAR* kCurrentSection = u"cursetting";
inline constexpr const WCHAR* kCustomPaperSection = u"cuspapersetting";
inline constexpr const WCHAR* kWatermarkSection = u"watermarksetting";

// The user's settings file read with the shape its entries must have.
std::unique_ptr<CfgDocument> LoadSettings(const std::u16string& path);

// Entry names: at most 31 wide characters.
bool IsEntryName(LPCWSTR name);

// Runs `step` on the section of "UIParam"; it returns the operation's result
// and sets `changed` when it changed the tree. The file is saved only after a
// non-zero result with a change; a failed save makes the result 0.
int WithSection(LPCWSTR section, const std::function<int(CfgObject& section, bool& changed)>& step);

// Adds or replaces the entry; a new name is refused once the section holds
// kMaxStoreEntries entries.
BOOL SaveEntry(LPCWSTR section, LPCWSTR name, const void* record, DWORD size);
BOOL DeleteEntry(LPCWSTR section, LPCWSTR name);
// Gives the entry `name` the name `newName` in its place in the list; false
// when there is no such entry or one of the new name exists.
BOOL RenameEntry(LPCWSTR section, LPCWSTR name, LPCWSTR newName);
// The entry's bytes when its length is `expected`; `out` may be null to only ask.
BOOL LoadEntry(LPCWSTR section, LPCWSTR name, DWORD expected, std::vector<std::uint8_t>* out);
int ListEntries(LPCWSTR section, CNameList* names, int capacity);

// How a settings file that does not read whole is met.
enum class DamagedFile {
    Leave,  // used as far as it reads whole and never written here: the user has not been told yet
    Repair, // kept beside itself, then written anew with everything that reads whole
};

// Ensures "version", "UIParam" and the given sections; saves the file in
// every case. A file without "version" (another version's) is kept beside the
// new one as "<file>.damaged" (".damaged.2" ...) and the debugger output says
// so; when it cannot be kept it is not replaced. A damaged file is left as it
// is (TRUE when what reads whole holds the tree) unless `damaged` says Repair.
// Every save of a document read from a damaged file first keeps a copy of
// the file the same way, so no write loses what it held.
BOOL EnsureSettingsTree(std::initializer_list<LPCWSTR> sections, DamagedFile damaged = DamagedFile::Leave);

} // namespace printprops
