#include "model/default_devmode.h"

#include <algorithm>

#include "devmode/devmode_layout.h"
#include "devmode/devmode_rules.h"
#include "model/known_paper.h"
#include "model/language.h"
#include "model/locale_helpers.h"
#include "model/os_helpers.h"
#include "model/res_string.h"
#include "model/system_calls.h"
#include "model/watermark_defaults.h"

using namespace devmode;

namespace {

// FavoriteName holds 256 characters with its terminator.
constexpr int kFavoriteNameChars = 256;

std::u16string FavoriteNameFrom(HINSTANCE library) {
    return LoadStoredResText(library, kDefaultFavoriteNameId, kFavoriteNameChars);
}

} // namespace

HRESULT InitPublicDevmode(Bytes p, std::optional<std::u16string_view> deviceName) {
    if (p.size() < kPublicSize) {
        return E_FAIL;
    }
    const bool metric = IsMetricLocale() != FALSE;
    std::fill_n(p.begin(), kPublicSize, 0);
    if (deviceName) {
        Set(p, pub::dmDeviceName, *deviceName);
    }
    Set(p, pub::dmSpecVersion, static_cast<std::int16_t>(kSpecVersion));
    Set(p, pub::dmDriverVersion, static_cast<std::int16_t>(kDriverVersion));
    Set(p, pub::dmSize, static_cast<std::int16_t>(kPublicSize));
    Set(p, pub::dmDriverExtra, static_cast<std::int16_t>(kPrivateSize));
    Set(p, pub::dmFields, kDefaultDmFields);
    Set(p, pub::dmOrientation, 1);
    Set(p, pub::dmPaperSize, static_cast<std::int16_t>(metric ? 9 : 1));
    Set(p, pub::dmPaperWidth, static_cast<std::int16_t>(metric ? 2100 : 2159));
    Set(p, pub::dmPaperLength, static_cast<std::int16_t>(metric ? 2970 : 2794));
    Set(p, pub::dmFormName, metric ? u"A4" : u"Letter");
    Set(p, pub::dmScale, 100);
    Set(p, pub::dmCopies, 1);
    Set(p, pub::dmDefaultSource, 7);
    Set(p, pub::dmPrintQuality, 600);
    Set(p, pub::dmColor, 1);
    Set(p, pub::dmDuplex, 1);
    Set(p, pub::dmYResolution, 600);
    Set(p, pub::dmTTOption, 1);
    Set(p, pub::dmMediaType, 1u);
    MarkPaperSizeFields(p);
    return S_OK;
}

HRESULT InitPrivateDevmode(Bytes p) {
    if (p.size() < kPrivateSize) {
        return E_PENDING;
    }
    p = p.first(kPrivateSize);
    ScopedLanguageLibrary library;
    WatermarkRecord noWatermark = NoWatermarkRecord(library.get());
    WriteDefaultPrivatePart(p, FavoriteNameFrom(library.get()), kNoWatermarkName);
    Bytes w = Get(p, priv::WatermarkData);
    std::copy(noWatermark.begin(), noWatermark.end(), w.begin());
    // The signature is written last, over a finished record.
    Set(p, priv::Signature, kPrivSignature);
    return S_OK;
}

BOOL InitDefaultDevmode(Bytes dm, std::optional<std::u16string_view> deviceName) {
    if (dm.size() < kDevmodeSize) {
        return FALSE;
    }
    // An export call asks for the same defaults more than once (the spooler
    // asks for the driver's while the call reads its printer): within one
    // call they are built once from the same sources.
    LanguageLookupScope* scope = LanguageLookupScope::Current();
    std::optional<LanguageLookupScope::DefaultKey> key;
    if (scope != nullptr) {
        key.emplace();
        if (deviceName) {
            key->deviceName.emplace(*deviceName);
        }
        key->metric = IsMetricLocale() != FALSE;
        key->library = ChosenLibraryName();
        if (const std::vector<BYTE>* kept = scope->FindDefault(*key)) {
            std::copy(kept->begin(), kept->end(), dm.begin());
            return TRUE;
        }
    }
    if (InitPublicDevmode(dm, deviceName) != S_OK || InitPrivateDevmode(dm.subspan(kPublicSize)) != S_OK) {
        return FALSE;
    }
    if (static_cast<std::uint16_t>(Get(dm, pub::dmDriverExtra)) != kPrivateSize) {
        return FALSE;
    }
    if (key) {
        scope->KeepDefault(std::move(*key), std::vector<BYTE>(dm.begin(), dm.begin() + kDevmodeSize));
    }
    return TRUE;
}

std::u16string DefaultFavoriteName() {
    ScopedLanguageLibrary library;
    return FavoriteNameFrom(library.get());
}

std::vector<std::u16string> DefaultFavoriteNamesOfEveryLanguage() {
    const ModelSystemCalls calls = SystemCalls();
    std::vector<std::u16string> names;
    for (const LanguageRow& row : LanguageRows()) {
        const std::u16string path = PluginFolder() + LanguageLibraryName(row);
        HMODULE library = calls.loadLibraryEx(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (library == nullptr) {
            continue;
        }
        names.push_back(FavoriteNameFrom(library));
        calls.freeLibrary(library);
    }
    return names;
}
