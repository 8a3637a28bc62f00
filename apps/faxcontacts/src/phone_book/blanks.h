// Blanks around imported texts: the spaces and tabs of every script that
// exporters leave at the ends of fields.
#pragma once

#include <string_view>

inline bool IsBlankChar(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u00a0' ||
           c == u'\u2009' || c == u'\u202f' || c == u'\u3000';
}

inline std::u16string_view TrimmedBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankChar(text.back()))
        text.remove_suffix(1);
    return text;
}
