// The character sets that files name for their text (a vCard's CHARSET
// parameter) as the Windows code pages that decode them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// The code page of a charset name (any case), or none for a name not known.
std::optional<UINT> CodePageOfCharset(std::string_view name);

// `bytes` in `codePage` as text; none when a byte sequence is not valid in it.
std::optional<std::u16string> DecodedInCodePage(std::string_view bytes, UINT codePage);
