// Public settings by their dmFields bit, and the private Opposite through the
// pseudo-bit 0x404000.
#pragma once

#include "model/private_field_table.h"

inline constexpr DWORD kOppositeBit = 0x404000;
// No value is read: dmFields gets the form name, paper length and width bits.
inline constexpr DWORD kPaperFieldsBit = 0x7FFF;

// S_OK; an out-of-range stored value is repaired in the working device mode
// and the repaired value answered; a bit not known leaves `value` untouched.
// E_PENDING without a context or output.
HRESULT GetPublicValue(SettingsAccess* ctx, DWORD bit, SHORT* value);
// S_OK, or E_FAIL for a bit not known. For DM_FORMNAME `text` is the form
// name (at most 31 characters); for the other bits `value` is stored.
HRESULT SetPublicValue(SettingsAccess* ctx, DWORD bit, SHORT value, LPCWSTR text = nullptr);
