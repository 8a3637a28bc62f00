// The small formatter of the job check's message. Each directive takes the
// next argument and checks its kind: "%!" a string id whose text comes from
// the library (at most 255 characters), "%s" a text, "%c" a character, "%d",
// "%u", "%x", "%X" a 32-bit number. Any other character after "%" stands for
// itself. An argument of the wrong kind, or none, inserts nothing. Inserted
// text is copied as it is, never read for directives.
#pragma once

#include <span>
#include <string_view>

#include "platform/format.h"
#include "platform/win_types.h"

// Writes at most capacity - 1 characters and a terminating zero into
// `buffer` (none: only counts); `needed` (when given) gets the whole
// result's length plus one. Returns the characters written.
DWORD FormatResourceMessageArgs(HMODULE library, LPWSTR buffer, DWORD capacity, LPDWORD needed,
                                std::u16string_view format, std::span<const platform::FormatArg> args);

template <class... Args>
DWORD FormatResourceMessage(HMODULE library, LPWSTR buffer, DWORD capacity, LPDWORD needed,
                            std::u16string_view format, const Args&... args) {
    const platform::FormatArg list[] = {platform::MakeFormatArg(args)..., platform::FormatArg{}};
    return FormatResourceMessageArgs(library, buffer, capacity, needed, format,
                                     std::span<const platform::FormatArg>(list, sizeof...(Args)));
}
