// Favourites: named copies of the whole working device mode, and the current setting.
#include <algorithm>

#include "cfgfile/cfg_file_lib.h"
#include "cfgfile/settings_store.h"
#include "store_frame.h"

namespace printprops {
namespace {

constexpr std::size_t kReservedBytes = kFavoriteRecordSize - devmode::kPrivateSize - devmode::kPublicSize;

bool HasParts(const void* data) {
    auto parts = static_cast<const SettingsAccess*>(data);
    return parts && parts->publicPart.size() >= devmode::kPublicSize &&
           parts->privatePart.size() >= devmode::kPrivateSize;
}

// Private part, public part, then reserved zero bytes.
std::vector<std::uint8_t> FavoriteRecord(const SettingsAccess& parts) {
    std::vector<std::uint8_t> record;
    record.reserve(kFavoriteRecordSize);
    auto priv = parts.privatePart.first(devmode::kPrivateSize);
    auto pub = parts.publicPart.first(devmode::kPublicSize);
    record.insert(record.end(), priv.begin(), priv.end());
    record.insert(record.end(), pub.begin(), pub.end());
    record.insert(record.end(), kReservedBytes, 0);
    return record;
}

} // namespace

BOOL CFavoriteStore::Save(LPCWSTR name, const void* data, DWORD) {
    if (!HasParts(data))
        return FALSE;
    auto record = FavoriteRecord(*static_cast<const SettingsAccess*>(data));
    return SaveEntry(kFavoriteSection, name, record.data(), kFavoriteRecordSize);
}

BOOL CFavoriteStore::Delete(LPCWSTR name) { return DeleteEntry(kFavoriteSection, name); }

BOOL CFavoriteStore::Load(LPCWSTR name, void* out, DWORD) {
    if (!out)
        return LoadEntry(kFavoriteSection, name, kFavoriteRecordSize, nullptr);
    if (!HasParts(out))
        return FALSE;
    std::vector<std::uint8_t> record;
    if (!LoadEntry(kFavoriteSection, name, kFavoriteRecordSize, &record))
        return FALSE;
    auto parts = static_cast<SettingsAccess*>(out);
    std::copy_n(record.begin(), devmode::kPrivateSize, parts->privatePart.begin());
    std::copy_n(record.begin() + devmode::kPrivateSize, devmode::kPublicSize, parts->publicPart.begin());
    return TRUE;
}

BOOL CFavoriteStore::SaveCurrent(LPCWSTR name, const void* data) {
    if (!IsEntryName(name) || !HasParts(data))
        return FALSE;
    auto record = FavoriteRecord(*static_cast<const SettingsAccess*>(data));
    return WithSection(kCurrentSection, [&](CfgObject& current, bool& changed) {
        // The section holds the last current setting only, whatever was there before.
        current.children.clear();
        changed = true;
        return CCfgFileLib().AddChild(&current, name, "binary", record.data(), kFavoriteRecordSize) ? TRUE : FALSE;
    });
}

int CFavoriteStore::List(CNameList* names, int capacity) { return ListEntries(kFavoriteSection, names, capacity); }

BOOL CFavoriteStore::Rename(LPCWSTR name, LPCWSTR newName) { return RenameEntry(kFavoriteSection, name, newName); }

BOOL CFavoriteStore::Init() { return EnsureSettingsTree({kFavoriteSection, kCurrentSection, kCustomPaperSection}); }

} // namespace printprops
