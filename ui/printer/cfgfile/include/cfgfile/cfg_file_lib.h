// CfgFileLib: PrintProps's settings file library. Loads a whole file into a
// tree, changes the tree, and rewrites the whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

#include "cfgfile/cfg_object.h"
#include "cfgfile/cfg_text.h"
#include "platform/win_types.h"

namespace printprops {

// Reads the file at a Windows path (read access only: a read-only file
// loads). A missing file is first created with the default tree. Null when
// the file cannot be created, opened or read. A file that does not read
// whole loads with `damaged` set and every object that does read whole; so
// does an empty one, which holds nothing. `entryLength` is the shape the
// file's entries must have (see ParseCfgText).
std::unique_ptr<CfgDocument> LoadFile(std::u16string_view path, const CfgEntryLength& entryLength = {});

// A whole file's bytes, opened for reading only; false when it cannot be read.
bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes);

// Writes the default tree: "cfgobj" holding "version" = "1.001".
bool CreateDefaultFile(std::u16string_view path);

// Adds "version" = "1.001" as the first of the root's children.
constexpr std::size_t kVersionEntryBytes = 6;
CfgObject* AddVersionEntry(CfgObject* root);

// Replaces the file with the tree's text. The text goes to a temporary file
// beside it, is flushed to the disk and then renamed over the old one, so a
// failed or killed save leaves the old file intact; temporaries left by a
// killed save are removed first. False for a null document or any failure
// (a read-only file among them).
bool SaveFile(const CfgDocument* document);

void FreeFile(std::unique_ptr<CfgDocument> document);

// Children are found by exact, case-sensitive comparison of the UTF-8 name.
// A wide name whose UTF-8 form is longer than 127 bytes fails.
class CCfgFileLib {
public:
    CfgObject* FindChild(CfgObject* parent, LPCWSTR name);
    CfgObject* FindChild(CfgObject* parent, std::string_view name);

    // Appends a child; a payload of `length` bytes is copied. Null when the
    // name or type is too long, when the parent holds a payload, or when the
    // header written for it would not read back as the same name and type.
    CfgObject* AddChild(CfgObject* parent, LPCWSTR name, std::string_view type, const void* payload,
                        std::int32_t length);

    // Removes the first child of that name with its subtree.
    bool DeleteChild(CfgObject* parent, LPCWSTR name);
    bool DeleteChild(CfgObject* parent, std::string_view name);
};

// The children's names in list order into `names` (buffers of `nameChars`
// wide characters each, names cut to fit and always ended), at most
// `capacity` names. Returns the number written.
int ListChildNames(const CfgObject* parent, WCHAR* const* names, int capacity, int nameChars);

} // namespace printprops
