#include "pages/basic/favorites.h"

#include <algorithm>

#include "devmode/devmode_layout.h"
#include "model/devmode_merge.h"
#include "model/public_values.h"
#include "model/watermark_defaults.h"
#include "pages/basic/basic_rules.h"
#include "pages/framework/field_text.h"
#include "pages/paper/custom_paper_record.h"
#include "platform/records.h"

namespace printprops {
namespace {

using namespace devmode;

constexpr std::size_t kAppliedNameChars = 255;
constexpr std::size_t kUntitledChars = 23;
constexpr int kNameListChars = 64;
constexpr int kBuiltInWatermarks = 3;

std::u16string FavoriteName(const SettingsAccess& settings) {
    return Get(ConstBytes(settings.privatePart), priv::FavoriteName);
}

void SetFavoriteName(SettingsAccess& settings, std::u16string_view name, std::size_t maxChars) {
    Set(settings.privatePart, priv::FavoriteName, name.substr(0, maxChars));
}

// Every name of a store, however many it holds: false when the store does
// not list as many as it counts.
bool ListAll(CSettingStore& store, std::vector<std::u16string>& names) {
    names.clear();
    const int count = store.GetCount();
    if (count <= 0)
        return count == 0;
    CNameList list(std::max(count, 32), kNameListChars);
    if (store.List(&list, list.Count()) != count)
        return false;
    for (int i = 0; i < count; ++i)
        names.emplace_back(list.Name(i));
    return true;
}

bool Contains(const std::vector<std::u16string>& names, std::u16string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Has(CSettingStore& store, std::u16string_view name) {
    const std::u16string text(name);
    return store.Load(text.c_str(), nullptr, kFavoriteRecordSize) != FALSE;
}

// The working device mode with its two parts side by side, as the merge
// takes it.
std::vector<BYTE> WholeDevmode(const SettingsAccess& settings) {
    std::vector<BYTE> whole(kDevmodeSize, 0);
    std::copy_n(settings.publicPart.begin(), kPublicSize, whole.begin());
    std::copy_n(settings.privatePart.begin(), kPrivateSize, whole.begin() + kPublicSize);
    return whole;
}

// A favourite's stored settings taken as any device mode from outside is:
// merged into the working settings and repaired. Its stored header (name,
// versions, sizes, fields) may be damaged, so the plug-in's own stands in
// for it; a record whose private part does not come first (its parts
// swapped, or not a favourite at all) is refused before anything is taken.
bool LoadFavoriteAsIncoming(CSettingStore& store, SettingsAccess& settings, std::u16string_view name) {
    std::vector<BYTE> own = WholeDevmode(settings);
    std::vector<BYTE> stored = own;
    SettingsAccess storedParts{Bytes(stored).first(kPublicSize), Bytes(stored).subspan(kPublicSize), settings.table};
    const std::u16string text(name);
    if (!store.Load(text.c_str(), &storedParts, kFavoriteRecordSize) ||
        Get(ConstBytes(storedParts.privatePart), priv::Signature) != kPrivSignature)
        return false;
    constexpr std::size_t kHeaderBytes = pub::dmFields.offset + 4;
    std::copy_n(own.begin(), kHeaderBytes, stored.begin());
    if (!MergePrinterDevmode(own, stored))
        return false;
    std::copy_n(own.begin(), kPublicSize, settings.publicPart.begin());
    std::copy_n(own.begin() + kPublicSize, kPrivateSize, settings.privatePart.begin());
    return true;
}

} // namespace

bool LoadFavoriteNames(CSettingStore& store, SettingsAccess& settings, std::vector<std::u16string>& names) {
    if (!store.Init())
        return false;
    if (store.GetCount() == 0) {
        const std::u16string name = FavoriteName(settings);
        if (name.size() > kMaxEntryNameChars || !store.Save(name.c_str(), &settings, kFavoriteRecordSize))
            return false;
        store.SaveCurrent(name.c_str(), &settings);
    }
    return ListAll(store, names);
}

void StoreMissingFavorites(CSettingStore& store, SettingsAccess& defaults, SettingsAccess& working,
                           std::u16string_view untitled) {
    // A full store takes no new name: a device mode from elsewhere must not
    // grow the user's file without end.
    auto room = [&] { return store.GetCount() < store.GetMaxCount(); };
    const std::u16string defaultName = FavoriteName(defaults);
    if (!Has(store, defaultName) && room())
        store.Save(defaultName.c_str(), &defaults, kFavoriteRecordSize);
    const std::u16string name = FavoriteName(working);
    if (name != untitled && !Has(store, name) && room())
        store.Save(name.c_str(), &working, kFavoriteRecordSize);
}

SaveCheck CheckFavoriteSave(CSettingStore& store, std::u16string_view name, int& count) {
    if (page_text::Trim(name).empty())
        return SaveCheck::Empty;
    count = store.GetCount();
    if (count < 0)
        return SaveCheck::Failed;
    // At the maximum or beyond it (a file written elsewhere): no more saves,
    // not even over an existing name.
    if (count >= store.GetMaxCount())
        return SaveCheck::Full;
    std::vector<std::u16string> names;
    if (!ListAll(store, names))
        return SaveCheck::Failed;
    return Contains(names, page_text::Trim(name)) ? SaveCheck::Overwrite : SaveCheck::New;
}

bool SaveFavoriteAs(CSettingStore& store, SettingsAccess& settings, std::u16string_view name) {
    const std::u16string trimmed = page_text::Trim(name).substr(0, kMaxEntryNameChars);
    SetFavoriteName(settings, trimmed, kMaxEntryNameChars);
    return store.Save(trimmed.c_str(), &settings, kFavoriteRecordSize) != FALSE;
}

DeleteCheck DeleteFavoriteNamed(CSettingStore& store, std::u16string_view name) {
    const std::u16string trimmed = page_text::Trim(name);
    if (trimmed.empty())
        return DeleteCheck::Empty;
    if (store.GetCount() <= 1)
        return DeleteCheck::LastOne;
    std::vector<std::u16string> names;
    if (!ListAll(store, names))
        return DeleteCheck::ListFailed;
    if (!Contains(names, trimmed))
        return DeleteCheck::NotFound;
    return store.Delete(trimmed.c_str()) ? DeleteCheck::Deleted : DeleteCheck::NotFound;
}

void CheckCustomPaper(CSettingStore& papers, SettingsAccess& settings, bool metric) {
    const int paper = Get(ConstBytes(settings.publicPart), pub::dmPaperSize);
    if (paper < cpaper::kFirstPaperId)
        return;
    // Every record is searched, however many the store holds: a paper that
    // is gone must not stay in force.
    std::vector<std::u16string> names;
    if (ListAll(papers, names)) {
        std::array<BYTE, kCustomPaperRecordSize> record{};
        for (const auto& name : names) {
            if (papers.Load(name.c_str(), record.data(), kCustomPaperRecordSize) &&
                Get(ConstBytes(record), cpaper::PaperId) == paper) {
                // The favourite prints the paper's size as it is stored now.
                const CustomPaper stored = DecodeCustomPaper(record);
                SetPublicValue(&settings, DM_PAPERWIDTH, PaperWidthTenths(stored));
                SetPublicValue(&settings, DM_PAPERLENGTH, PaperLengthTenths(stored));
                return;
            }
        }
    }
    SetCountryPaper(settings, metric, false);
}

void CheckWatermark(CSettingStore& watermarks, SettingsAccess& settings) {
    std::vector<WatermarkRecord> records;
    std::vector<std::u16string> names;
    if (ListAll(watermarks, names)) {
        for (const auto& name : names) {
            WatermarkRecord record{};
            if (watermarks.Load(name.c_str(), record.data(), devmode::kWatermarkSize))
                records.push_back(record);
        }
    }
    if (names.empty()) {
        for (int row = 0; row < kBuiltInWatermarks; ++row)
            records.push_back(WatermarkDefault(static_cast<std::size_t>(row)));
    }
    if (records.empty())
        return;
    Bytes current = Get(settings.privatePart, priv::WatermarkData);
    const int16_t id = Get(ConstBytes(current), wm::Id);
    for (const auto& record : records) {
        if (Get(ConstBytes(record), wm::Id) == id)
            return;
    }
    SetPrivateValue(&settings, "WatermarkData", records.front().data(), records.front().size());
}

bool ApplyFavoriteSettings(CSettingStore& store, SettingsAccess& settings, std::u16string_view name, bool metric) {
    if (!LoadFavoriteAsIncoming(store, settings, name))
        return false;
    SetFavoriteName(settings, name, kAppliedNameChars);
    CCustomPaperStore papers;
    CheckCustomPaper(papers, settings, metric);
    CWatermarkStore watermarks;
    CheckWatermark(watermarks, settings);
    return true;
}

void ApplyDefaultFavorite(CSettingStore& store, SettingsAccess& settings, std::u16string_view defaultName,
                          std::u16string_view comboText, std::u16string_view untitled) {
    SetFavoriteName(settings, defaultName, kAppliedNameChars);
    std::array<BYTE, kPublicSize> pubPart{};
    std::array<BYTE, kPrivateSize> privPart{};
    SettingsAccess scratch{pubPart, privPart, settings.table};
    const std::u16string name(defaultName);
    if (store.Load(name.c_str(), &scratch, kFavoriteRecordSize)) {
        for (DWORD bit : {DWORD{DM_COPIES}, DWORD{DM_DUPLEX}, DWORD{DM_COLLATE}, DWORD{DM_PRINTQUALITY}}) {
            SHORT value = 0;
            GetPublicValue(&scratch, bit, &value);
            if (bit == DM_PRINTQUALITY)
                value = Get(ConstBytes(pubPart), pub::dmPrintQuality);
            SetPublicValue(&settings, bit, value);
        }
        const int16_t duplex = Get(ConstBytes(pubPart), pub::dmDuplex);
        SetPrivateValue(&settings, "Duplex", &duplex, sizeof duplex);
        SHORT opposite = 0;
        GetPublicValue(&scratch, kOppositeBit, &opposite);
        SetPublicValue(&settings, kOppositeBit, opposite);
    }
    if (comboText != defaultName)
        SetFavoriteName(settings, untitled, kUntitledChars);
}

} // namespace printprops
