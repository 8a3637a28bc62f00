// Small readers and writers of the working settings shared by the page
// rules, and the tip texts they join.
#pragma once

#include <cstdint>
#include <string>

#include "model/private_field_table.h"
#include "platform/win_types.h"

namespace printprops {

// A 16-bit private field by name; `ok` is cleared when it cannot be read.
std::int16_t PrivateShort(const SettingsAccess& settings, const char* name, bool* ok = nullptr);
// The same, or `fallback` when it cannot be read.
std::int16_t PrivateShortOr(const SettingsAccess& settings, const char* name, std::int16_t fallback);
bool SetPrivateShort(SettingsAccess& settings, const char* name, std::int16_t value);
// A public value by its dmFields bit (repaired as the model repairs it), or `fallback`.
SHORT PublicValue(SettingsAccess& settings, DWORD bit, SHORT fallback);

// Tips are at most 1024 characters; their parts are joined by string 408.
inline constexpr int kTipChars = 1024;
void AppendTipPart(std::u16string& text, HINSTANCE library, UINT id);

} // namespace printprops
