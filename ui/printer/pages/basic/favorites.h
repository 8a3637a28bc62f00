// Favourites: named copies of the whole working settings in the user's
// settings file. These are the store-side steps of the Basic page's
// favourites combo and buttons; the page shows their outcome.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cfgfile/settings_store.h"
#include "model/private_field_table.h"

namespace printprops {

// The names to list, in store order. An empty store first gets a favourite
// of the working settings under their FavoriteName, which also becomes the
// current setting. False when the list cannot be had (the combo stays).
bool LoadFavoriteNames(CSettingStore& store, SettingsAccess& settings, std::vector<std::u16string>& names);

// When the Basic page opens, before the rest: the default favourite goes by
// `defaultName`, its name in the language in force. A store without a
// favourite of that name renames its first favourite named as the default
// favourite is in another language, in its place; working settings named so
// that the store does not list take `defaultName`. `namesInEveryLanguage`
// gives the default favourite's name in each language; it is asked only when
// either can apply.
void NameDefaultFavoriteInLanguage(CFavoriteStore& store, SettingsAccess& working, std::u16string_view defaultName,
                                   std::u16string_view untitled,
                                   const std::function<std::vector<std::u16string>()>& namesInEveryLanguage);

// When the Basic page opens: the defaults are stored under their name when
// no favourite has it, and the working settings under theirs when that name
// is new and not the untitled one; neither while the store is full.
void StoreMissingFavorites(CSettingStore& store, SettingsAccess& defaults, SettingsAccess& working,
                           std::u16string_view untitled);

enum class SaveCheck {
    New,       // save under a new name
    Overwrite, // the name exists: ask before replacing it
    Empty,     // message 2062
    Full,      // message 2061
    Failed,    // the store could not be read
};
// Whether the typed name can be saved; `count` gets the store's count.
SaveCheck CheckFavoriteSave(CSettingStore& store, std::u16string_view name, int& count);
// FavoriteName becomes the name (at most 31 characters) and the settings are
// stored under it; an existing entry moves to the end.
bool SaveFavoriteAs(CSettingStore& store, SettingsAccess& settings, std::u16string_view name);

enum class DeleteCheck {
    Deleted,
    Empty,       // nothing typed: nothing happens
    LastOne,     // "The default settings can not be deleted"
    ListFailed,  // "Get setting error"
    NotFound,    // nothing happens
};
DeleteCheck DeleteFavoriteNamed(CSettingStore& store, std::u16string_view name);

// Loads a favourite into the working settings; false (settings untouched)
// when it cannot be loaded. FavoriteName becomes the name, a custom paper
// that no longer exists becomes the country's paper and a watermark that no
// longer exists the first one listed.
bool ApplyFavoriteSettings(CSettingStore& store, SettingsAccess& settings, std::u16string_view name, bool metric);

// The custom paper and watermark checks of a loaded favourite.
void CheckCustomPaper(CSettingStore& papers, SettingsAccess& settings, bool metric);
void CheckWatermark(CSettingStore& watermarks, SettingsAccess& settings);

// The Defaults button: copies, duplex, collation, quality and reverse order
// of the favourite `defaultName`; FavoriteName becomes it, or the untitled
// name (at most 23 characters) when the combo showed another name.
void ApplyDefaultFavorite(CSettingStore& store, SettingsAccess& settings, std::u16string_view defaultName,
                          std::u16string_view comboText, std::u16string_view untitled);

} // namespace printprops
