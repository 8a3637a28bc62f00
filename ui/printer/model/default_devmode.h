// The driver's default printer device mode.
#pragma once

#include <optional>
#include <string_view>

#include "devmode/record_fields.h"
#include "platform/win_errors.h"

// Texts of the language library that the defaults carry.
struct DefaultDevmodeTexts {
    std::u16string_view favoriteName;    // string 202
    std::u16string_view noWatermarkName; // string 146
};

inline constexpr DWORD kDefaultDmFields = 0xBF1F;

// Zeroes the 220 public bytes and writes the defaults; the paper is A4 in a
// metric locale, else Letter. E_FAIL when no record is given.
HRESULT InitPublicDevmode(devmode::Bytes pub, std::optional<std::u16string_view> deviceName, bool metric);
// The private defaults; E_PENDING when no record is given.
HRESULT InitPrivateDevmode(devmode::Bytes priv, const DefaultDevmodeTexts& texts);
// Both, on a whole 5,064-byte device mode.
BOOL InitDefaultDevmode(devmode::Bytes dm, std::optional<std::u16string_view> deviceName,
                        const DefaultDevmodeTexts& texts, bool metric);
