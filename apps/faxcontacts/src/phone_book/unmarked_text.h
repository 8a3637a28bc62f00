// Which encoding a text without a byte-order mark is in: UTF-8 or the
// machine's ANSI code page.
//
// Bytes that are not valid UTF-8 are ANSI. On a machine whose ANSI code page
// is double-byte (932, 936, 949, 950), short texts of that page are often
// valid UTF-8 too (GBK's 魏巍 is, reading as "κΡ"): when the bytes are valid
// in both, each reading is scored by the characters that do not fit a text
// written there, and the ANSI reading is taken when it scores lower. Those
// characters are the letters and marks of other scripts (IPA, Greek,
// Cyrillic, Armenian, Hebrew, Arabic and the rest up to U+07FF, which a
// misread double-byte pair turns into), the C1 controls, Latin-1's signs
// (U+00A1 to U+00BF, × and ÷), accented Latin
// letters in a word without a plain Latin letter, and Han, Kana or Hangul in
// a word with one (a UTF-8 "Müller" read as GBK is "M脙ller"). A word is a
// run of letters between ASCII blanks, digits and punctuation. On a
// single-byte machine valid UTF-8 is always UTF-8.
#pragma once

#include <string_view>

#include "platform/win_types.h"

// CP_UTF8 or CP_THREAD_ACP.
UINT CodePageOfUnmarkedText(std::string_view bytes);
