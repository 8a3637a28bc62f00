// UTF-16 text helpers: the package's strings are 16-bit (WCHAR = char16_t).
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

namespace platform {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view utf8);

// Length of a zero-terminated wide string, at most `max` units.
std::size_t WideLength(const WCHAR* text, std::size_t max = static_cast<std::size_t>(-1));

// Case folding as Windows compares names (registry keys and values, file
// names, printers, resources): each unit upper-cased by Unicode's simple
// mapping, so folded names also sort as Windows orders them.
char16_t FoldCase(char16_t c);
std::u16string FoldCase(std::u16string_view text);
// FoldCase then ToUtf8, in one pass for the ASCII texts that names nearly always are.
std::string FoldedUtf8(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// Text in lower case by the same simple mappings, for what Windows writes in
// lower case (GUIDs in device paths); not for comparing names.
std::u16string LowerCase(std::u16string_view text);

} // namespace platform
