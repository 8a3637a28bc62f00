// What the property sheet files share: a page's own copy of its record and
// what the sheet learns of it.
#pragma once

#include <vector>

#include "platform/property_sheets.h"
#include "windows/dialog_internal.h"

// The record behind an HPROPSHEETPAGE.
struct HPROPSHEETPAGE__ {
    // The caller's record, dwSize bytes (its data beyond the record too),
    // at least as long as the newest record so every field can be read.
    std::vector<std::uint64_t> storage;
    std::u16string title;
    bool released = false;

    PROPSHEETPAGEW& Record() { return *reinterpret_cast<PROPSHEETPAGEW*>(storage.data()); }
    DWORD Flags() { return Record().dwFlags; }
    // The activation context the page asked for, if its record version has one.
    HANDLE ActivationContext() {
        return (Flags() & PSP_USEFUSIONCONTEXT) && Record().dwSize >= PROPSHEETPAGEW_V3_SIZE ? Record().hActCtx
                                                                                             : nullptr;
    }
};

using PropertySheetPage = HPROPSHEETPAGE__;

namespace platform::windows {

// A text given as itself or as a string resource id of `instance`.
std::u16string TextOrResource(HINSTANCE instance, LPCWSTR text);
// A live page made by CreatePropertySheetPageW.
bool IsLivePage(HPROPSHEETPAGE page);
// The page's callback, when it asked for one; `otherwise` without it.
UINT PageCallback(HPROPSHEETPAGE page, HWND window, UINT message, UINT otherwise);
// The page's template, read from its module.
bool PageTemplate(HPROPSHEETPAGE page, DialogTemplate& out);

} // namespace platform::windows
