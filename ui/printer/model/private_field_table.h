// The private-field table: the only way the pages reach private settings by
// name, and the public settings by their dmFields bit.
#pragma once

#include <array>
#include <cstddef>

#include "devmode/record_fields.h"
#include "platform/win_errors.h"

inline constexpr std::size_t kPrivateFieldSlots = 77;
inline constexpr std::size_t kPrivateFieldNameSize = 20;

struct PRIVFIELD {
    char name[kPrivateFieldNameSize]; // zero-terminated; empty in unused slots
    DWORD size;
    DWORD offset; // into the private part
};

using PrivateFieldTable = std::array<PRIVFIELD, kPrivateFieldSlots>;

// What the accessors work on: the working device mode's two parts and the
// context's copy of the table (the UI context holds all three).
struct SettingsAccess {
    devmode::Bytes publicPart;
    devmode::Bytes privatePart;
    PrivateFieldTable table;
};

void BuildPrivateFieldTable(SettingsAccess& ctx);

// S_OK; STRSAFE_E_INSUFFICIENT_BUFFER when size differs from the field's;
// E_INVALIDARG for a name no slot has; E_PENDING without a context.
HRESULT GetPrivateValue(const SettingsAccess* ctx, const char* name, void* buffer, std::size_t size);
// As GetPrivateValue; E_FAIL when the context has no private part.
HRESULT SetPrivateValue(SettingsAccess* ctx, const char* name, const void* buffer, std::size_t size);
