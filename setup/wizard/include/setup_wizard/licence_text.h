// The licence file's text as the licence dialog shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The dialog's text buffer holds this many characters and a terminator.
constexpr std::size_t kLicenceTextChars = 19999;

// UTF-16LE after a FF FE mark, else the ANSI code page; cut to
// kLicenceTextChars without splitting a surrogate pair.
std::u16string DecodeLicenceText(std::string_view bytes);
