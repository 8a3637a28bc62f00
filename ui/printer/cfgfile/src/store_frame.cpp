#include "store_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cfgfile/cfg_file_lib.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace printprops {

namespace {

// Copies of damaged files kept beside the settings file: "<file>.damaged",
// then "<file>.damaged.2" ... so no earlier copy is overwritten.
constexpr int kMaxDamagedCopies = 100;

std::u16string DamagedCopyName(const std::u16string& path, int n) {
    std::u16string name = path + u".damaged";
    if (n > 1)
        name += u"." + platform::ToUtf16(std::to_string(n));
    return name;
}

// The copy the damaged file already has, or the first copy name no file
// has yet: a file that stays damaged (one the user may not change) is kept
// once, not at every reading. Empty when no name is left.
std::u16string DamagedCopyName(const std::u16string& path, bool& alreadyKept) {
    alreadyKept = false;
    std::vector<std::uint8_t> damaged, copied;
    const bool read = ReadWholeFile(path, damaged);
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::u16string copy = DamagedCopyName(path, n);
        if (GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES)
            return copy;
        if (read && ReadWholeFile(copy, copied) && copied == damaged) {
            alreadyKept = true;
            return copy;
        }
    }
    return {};
}

void Trace(const std::u16string& text) { OutputDebugStringW((u"PrintProps: " + text).c_str()); }

bool IsEmptyFile(const std::u16string& path) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(path.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return found.nFileSizeHigh == 0 && found.nFileSizeLow == 0;
}

// Moves a file that cannot serve as the settings file out of the way, under
// a name that says so; an empty file holds nothing to keep and is removed.
// False when neither can be done: the file is then not rebuilt.
bool PutDamagedFileAside(const std::u16string& path) {
    if (IsEmptyFile(path))
        return DeleteFileW(path.c_str()) != FALSE;
    bool alreadyKept = false;
    const std::u16string copy = DamagedCopyName(path, alreadyKept);
    if (alreadyKept) {
        if (!DeleteFileW(path.c_str()))
            return false;
        Trace(u"the settings file " + path + u" could not be read; it is kept as " + copy + u" and a new one was made.");
        return true;
    }
    if (copy.empty()) {
        Trace(u"the settings file " + path + u" could not be read, and no name was left to keep it under; it was not "
                                             u"replaced.");
        return false;
    }
    if (!MoveFileExW(path.c_str(), copy.c_str(), 0))
        return false;
    Trace(u"the settings file " + path + u" could not be read; it was kept as " + copy + u" and a new one was made.");
    return true;
}

// A copy of a damaged file beside it, made before the file is written with
// what read whole, so that nothing it held is lost. False when no copy could
// be made: the file is then not written.
bool KeepDamagedCopy(const std::u16string& path) {
    bool alreadyKept = false;
    const std::u16string copy = DamagedCopyName(path, alreadyKept);
    if (alreadyKept)
        return true;
    if (copy.empty() || !CopyFileW(path.c_str(), copy.c_str(), TRUE)) {
        Trace(u"the settings file " + path + u" is damaged and could not be kept beside it; it was not rewritten.");
        return false;
    }
    Trace(u"the settings file " + path + u" was damaged; it was kept as " + copy +
          u" and written anew with every setting that could be read.");
    return true;
}

// Saves a document; one read from a damaged file first keeps that file.
bool SaveSettings(CfgDocument& document) {
    if (document.damaged) {
        if (!KeepDamagedCopy(document.path))
            return false;
        document.damaged = false;
    }
    return SaveFile(&document);
}

bool HasSections(CfgObject* root, std::initializer_list<LPCWSTR> sections) {
    CCfgFileLib lib;
    CfgObject* ui = lib.FindChild(root, u"UIParam");
    return ui && std::all_of(sections.begin(), sections.end(), [&](LPCWSTR s) { return lib.FindChild(ui, s); });
}

// Every favourite, current setting and custom paper holds one record of its
// store's size (a watermark one of its caller's).
std::size_t SettingsEntryLength(const CfgObject& parent, std::string_view name) {
    if (!parent.parent)
        return name == "version" ? kVersionEntryBytes : 0;
    if (parent.parent->name != "UIParam" || parent.parent->parent == nullptr || parent.parent->parent->parent)
        return 0;
    const std::u16string section = platform::ToUtf16(parent.name);
    if (section == kFavoriteSection || section == kCurrentSection)
        return kFavoriteRecordSize;
    return section == kCustomPaperSection ? kCustomPaperRecordSize : 0;
}

} // namespace

std::unique_ptr<CfgDocument> LoadSettings(const std::u16string& path) { return LoadFile(path, SettingsEntryLength); }

bool IsEntryName(LPCWSTR name) { return name && platform::WideLength(name, kMaxEntryNameChars + 1) <= kMaxEntryNameChars; }

int WithSection(LPCWSTR section, const std::function<int(CfgObject& section, bool& changed)>& step) {
    std::u16string path;
    if (!GetSettingsFilePath(path))
        return 0;
    auto document = LoadSettings(path);
    if (!document)
        return 0;
    CCfgFileLib lib;
    CfgObject* found = lib.FindChild(lib.FindChild(document->root.get(), u"UIParam"), section);
    if (!found)
        return 0;
    bool changed = false;
    int result = step(*found, changed);
    if (result != 0 && changed && !SaveSettings(*document))
        return 0;
    return result;
}

BOOL SaveEntry(LPCWSTR section, LPCWSTR name, const void* record, DWORD size) {
    if (!IsEntryName(name) || !record || size > static_cast<DWORD>(INT32_MAX))
        return FALSE;
    return WithSection(section, [&](CfgObject& entries, bool& changed) {
        CCfgFileLib lib;
        bool exists = lib.FindChild(&entries, name) != nullptr;
        if (!exists && entries.childobjs() >= kMaxStoreEntries)
            return FALSE;
        if (exists)
            lib.DeleteChild(&entries, name);
        changed = true;
        return lib.AddChild(&entries, name, "binary", record, static_cast<std::int32_t>(size)) ? TRUE : FALSE;
    });
}

BOOL DeleteEntry(LPCWSTR section, LPCWSTR name) {
    if (!IsEntryName(name))
        return FALSE;
    return WithSection(section, [&](CfgObject& entries, bool& changed) {
        changed = CCfgFileLib().DeleteChild(&entries, name);
        return changed ? TRUE : FALSE;
    });
}

BOOL RenameEntry(LPCWSTR section, LPCWSTR name, LPCWSTR newName) {
    if (!IsEntryName(name) || !IsEntryName(newName))
        return FALSE;
    return WithSection(section, [&](CfgObject& entries, bool& changed) {
        CCfgFileLib lib;
        CfgObject* entry = lib.FindChild(&entries, name);
        if (!entry || lib.FindChild(&entries, newName))
            return FALSE;
        // The entry is added anew under the new name, which checks that name
        // as every saved one is checked, and takes the old one's place.
        if (!lib.AddChild(&entries, newName, entry->type, entry->data().data(), entry->len))
            return FALSE;
        auto& list = entries.children;
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& child) { return child.get() == entry; });
        std::rotate(at, list.end() - 1, list.end());
        list.erase(at + 1);
        changed = true;
        return TRUE;
    });
}

BOOL LoadEntry(LPCWSTR section, LPCWSTR name, DWORD expected, std::vector<std::uint8_t>* out) {
    if (!IsEntryName(name))
        return FALSE;
    return WithSection(section, [&](CfgObject& entries, bool&) {
        CfgObject* entry = CCfgFileLib().FindChild(&entries, name);
        if (!entry || entry->len < 0 || static_cast<DWORD>(entry->len) != expected)
            return FALSE;
        if (out)
            out->assign(entry->data().begin(), entry->data().end());
        return TRUE;
    });
}

int ListEntries(LPCWSTR section, CNameList* names, int capacity) {
    return WithSection(section, [&](CfgObject& entries, bool&) {
        if (!names)
            return entries.childobjs();
        return ListChildNames(&entries, names->Buffers(), std::min(capacity, names->Count()), names->Length());
    });
}

BOOL EnsureSettingsTree(std::initializer_list<LPCWSTR> sections, DamagedFile damaged) {
    std::u16string path;
    if (!GetSettingsFilePath(path))
        return FALSE;
    auto document = LoadSettings(path);
    if (!document)
        return FALSE;
    CCfgFileLib lib;
    const bool versioned = lib.FindChild(document->root.get(), u"version") != nullptr;
    // A damaged file that lost its version entry is still this version's:
    // what read whole of it is kept.
    const bool ours = versioned || (document->damaged && lib.FindChild(document->root.get(), u"UIParam"));
    if (document->damaged && damaged == DamagedFile::Leave)
        return ours && HasSections(document->root.get(), sections) ? TRUE : FALSE;
    if (!versioned && ours) {
        if (!AddVersionEntry(document->root.get()))
            return FALSE;
    } else if (!ours) {
        // Another version's file, or a damaged one that kept nothing, is
        // replaced by a fresh one and kept beside it for the user.
        document.reset();
        if (!PutDamagedFileAside(path))
            return FALSE;
        document = LoadSettings(path);
        if (!document || !document->root)
            return FALSE;
    }
    CfgObject* root = document->root.get();
    CfgObject* ui = lib.FindChild(root, u"UIParam");
    if (!ui)
        ui = lib.AddChild(root, u"UIParam", "null", nullptr, 0);
    if (!ui)
        return FALSE;
    for (LPCWSTR section : sections) {
        if (!lib.FindChild(ui, section) && !lib.AddChild(ui, section, "null", nullptr, 0))
            return FALSE;
    }
    return SaveSettings(*document) ? TRUE : FALSE;
}

} // namespace printprops
