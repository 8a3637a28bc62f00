// The guide's language: the driver key's value "Language" or the system's
// default language chooses one of the printer's language libraries, which
// lie beside the program.
#pragma once

#include <string>

#include "platform/registry.h"

inline constexpr int kEnglishLanguage = 0;
inline constexpr char16_t kEnglishLibrary[] = u"7306enus.dll";

// The language index of the open driver key's value "Language" (the first
// value of that exact name), else of the system default language. The key,
// when there is one, is closed.
int GetLanguageIndex(HKEY key);
// The language library of the HKLM key `keyPath`: its file name (English
// when the chosen one does not load) and the index it stands for.
int SelectLanguageLibrary(LPCWSTR keyPath, std::u16string& libraryName);
// Arabic and Hebrew read from right to left.
bool IsRightToLeftLanguage(int index);
// The library's full path: the program's folder and the file name, as the
// guide loads it (cut to a path's 260 characters).
std::u16string LanguageLibraryPath(const std::u16string& libraryName);
// The language library loaded for its texts only, or null.
HMODULE LoadLanguageLibrary(const std::u16string& libraryName);
