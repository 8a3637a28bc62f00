// Debugger trace lines of FaxContacts: "[FaxContacts]" + text + a suffix by kind.
#pragma once

#include <string_view>

inline constexpr int kTraceEnter = 21; // " -->"
inline constexpr int kTraceLeave = 22; // " <--"
inline constexpr int kTracePlain = 0;

void FaxTrace(std::u16string_view text, int kind = kTracePlain);
