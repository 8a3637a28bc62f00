#include "store_frame.h"

#include <cstring>
#include <filesystem>

#include "cfgfile/cfg_file_lib.h"
#include "platform/paths.h"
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

BOOL EnsureSettingsTree(std::initializer_list<LPCWSTR> sections) {
    std::u16string path;
    if (!GetSettingsFilePath(path))
        return FALSE;
    auto document = LoadFile(path);
    if (!document)
        return FALSE;
    CCfgFileLib lib;
    if (!lib.FindChild(document->root.get(), u"version")) {
        // Another version's file or a damaged one is discarded as a whole.
        document.reset();
        std::error_code ec;
        std::filesystem::remove(platform::HostPath(path), ec);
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
