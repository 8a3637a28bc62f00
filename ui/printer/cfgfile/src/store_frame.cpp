#include "store_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cfgfile/cfg_file_lib.h"
#include "platform/debug_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace printprops {

bool IsEntryName(LPCWSTR name) { return name && platform::WideLength(name, kMaxEntryNameChars + 1) <= kMaxEntryNameChars; }

int WithSection(LPCWSTR section, const std::function<int(CfgObject& section, bool& changed)>& step) {
    std::u16string path;
    if (!GetSettingsFilePath(path))
        return 0;
    auto document = LoadFile(path);
    if (!document)
        return 0;
    CCfgFileLib lib;
    CfgObject* found = lib.FindChild(lib.FindChild(document->root.get(), u"UIParam"), section);
    if (!found)
        return 0;
    bool changed = false;
    int result = step(*found, changed);
    if (result != 0 && changed && !SaveFile(document.get()))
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
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const std::u16string copy = DamagedCopyName(path, n);
        if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!MoveFileExW(path.c_str(), copy.c_str(), 0))
            return false;
        OutputDebugStringW((u"PrintProps: the settings file " + path + u" could not be read; it was kept as " + copy +
                            u" and a new one was made.")
                               .c_str());
        return true;
    }
    OutputDebugStringW((u"PrintProps: the settings file " + path +
                        u" could not be read, and no name was left to keep it under; it was not replaced.")
                           .c_str());
    return false;
}

} // namespace

BOOL EnsureSettingsTree(std::initializer_list<LPCWSTR> sections) {
    std::u16string path;
    if (!GetSettingsFilePath(path))
        return FALSE;
    auto document = LoadFile(path);
    if (!document)
        return FALSE;
    CCfgFileLib lib;
    if (!lib.FindChild(document->root.get(), u"version")) {
        // Another version's file or a damaged one is replaced by a fresh one,
        // and kept beside it for the user.
        document.reset();
        if (!PutDamagedFileAside(path))
            return FALSE;
        document = LoadFile(path);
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
    return SaveFile(document.get()) ? TRUE : FALSE;
}

} // namespace printprops
