// The driver's default printer device mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devmode/record_fields.h"
#include "platform/win_errors.h"
#include "resources/printprops_ids.h"

// The public fields the driver takes (DC_FIELDS): orientation, paper size,
// length and width, scale, copies, source, print quality, colour, duplex,
// y resolution and collate. The default record names the same but the width
// and length, which its listed paper says by its number.
inline constexpr DWORD kDefaultDmFields = 0xBF1F;
inline constexpr UINT kDefaultFavoriteNameId = IDS_DEFAULT_FAVORITE;

// Zeroes the 220 public bytes and writes the defaults; the paper is A4 in a
// metric locale, else Letter. E_FAIL when no record is given.
HRESULT InitPublicDevmode(devmode::Bytes pub, std::optional<std::u16string_view> deviceName);
// The private defaults, with the favourite name (string 202) and the
// no-watermark record's name (string 146) from the language library.
// E_PENDING when no record is given.
HRESULT InitPrivateDevmode(devmode::Bytes priv);
// Both, on a whole 5,064-byte device mode.
BOOL InitDefaultDevmode(devmode::Bytes dm, std::optional<std::u16string_view> deviceName);

// String 202 of the language library, loaded for the call.
std::u16string DefaultFavoriteName();
// String 202 of each language library in the plug-in folder, in the order of
// the language table: every name the default favourite has in a language.
// A missing library gives none.
std::vector<std::u16string> DefaultFavoriteNamesOfEveryLanguage();
