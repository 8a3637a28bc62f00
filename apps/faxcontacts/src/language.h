// The language of FaxContacts: the word from the registry value "Language"
// (else from the system language), the language library and help file it
// names in the driver files folder, and the right-to-left flag.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

inline constexpr char16_t kLanguageKey[] = u"Software\\CORVANE HALVEST trivex 7306MF Series";
inline constexpr DWORD kLanguageValueChars = 128;

struct LanguageFiles {
    std::u16string_view library; // "FaxContacts<code>.dll"
    std::u16string_view help;    // "7306fax<code>.chm"
    bool rightToLeft = false;
};

// Files of a language word, compared exactly; any other word gives English.
LanguageFiles LanguageFilesFor(std::u16string_view word);
// The word for a system language id; English for every id not listed.
std::u16string_view LanguageWordFor(LANGID language);

// "<printer driver directory>\3\", empty when the directory cannot be read.
std::u16string GetDriverFilesFolder();
// The registry word; empty when the key or value is missing or too long.
std::u16string ReadLanguageValue();
std::u16string GetSystemLanguageName();
// The registry word, else the system's.
std::u16string CurrentLanguageWord();
// The help file's path; only the file name when the driver folder cannot be read.
std::u16string GetHelpFileForLanguage();

// Sets g_strLanguage and g_bRightToLeft and loads the library from the
// driver files folder into `module` (null when none was loaded). The
// library lies beside the program: it is never looked for elsewhere.
int LoadLanguageLibrary(HMODULE& module);
