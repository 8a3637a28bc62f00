// Whether text survives the ANSI code page that the device records, the
// files and the cover defaults are kept in.
#pragma once

#include <string_view>

// True when every character of `text` has its own byte form in the thread's
// ANSI code page, so storing it and reading it back gives the same text.
bool AnsiHoldsAll(std::u16string_view text);
