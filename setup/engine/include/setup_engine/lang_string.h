// Texts of the installer's language library, with the product heading put
// in place of "%Text%".
#pragma once

#include <cstddef>

#include "platform/win_types.h"

// The library the wizard chose; null means the program's own resources.
void SetLangResourceModule(HMODULE module);
HMODULE LangResourceModule();

// A missing id leaves the buffer as it was; otherwise the buffer receives
// the text, "%Text%" replaced by the heading text, cut to `chars` - 1.
void LoadLangString(UINT id, WCHAR* buffer, std::size_t chars);
template <std::size_t N> void LoadLangString(UINT id, WCHAR (&buffer)[N]) { LoadLangString(id, buffer, N); }
