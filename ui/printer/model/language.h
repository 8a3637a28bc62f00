// Choice of the language: a word from the "Language" value the installer
// writes, else a word for the system language; the word's code names the
// language library "7306<code>.dll" and the help file "\3\7306<code>.chm".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win_types.h"

inline constexpr std::u16string_view kFallbackLanguageDll = u"7306enus.dll";

// Texts are held in the row, not pointed to: the language tables need no
// relocation when the library loads.
struct LanguageRow {
    char16_t word[20]; // zero-terminated
    char16_t code[5];  // zero-terminated
    bool rightToLeft;
    bool decimalComma;
};

// The row of a word, compared exactly; any other word gives English ("enus").
const LanguageRow& LanguageRowOf(std::u16string_view word);
// Every language of the table, in its order.
std::span<const LanguageRow> LanguageRows();
// "7306" + the row's code + ".dll": the name of its language library.
std::u16string LanguageLibraryName(const LanguageRow& row);
// The word of a system language id; any id not listed gives "English".
std::u16string_view LanguageWordOf(LANGID id);

// The word of the value "Language" under HKLM "Software\" + driver name, at
// most 127 characters; `word` stays as it was when key or value is missing.
void GetLanguageName(std::u16string& word);
// The word of the system default language.
std::u16string GetSystemLanguageName();
// "7306" + code + ".dll", or "7306enus.dll" when that file of the plug-in
// folder cannot be loaded; sets the language's flags.
std::u16string GetLanguageDllPath();
// "\3\7306" + code + ".chm" (no folder in front); sets no flag.
std::u16string GetHelpFileName();
// "7306" + code + ".dll" of the chosen language, whether or not it is there;
// sets the language's flags.
std::u16string ChosenLibraryName();
// Loads the language library from the plug-in folder: 0 with the handle, or
// the system error code with a null handle.
DWORD LoadLanguageLibrary(HMODULE& library);

// While one is alive on a thread, a language library that could not be
// loaded is not looked for again under the same chosen name (whichever
// driver chose it) on that thread: an export opens one per call, so a call that builds its defaults several
// times searches the folder once. It also keeps the default device modes built in the call, by what they are
// built from. Nothing is kept beyond the call: a library installed meanwhile is found by the next one. Scopes
// nest; the outermost one keeps the answers.
class LanguageLookupScope {
public:
    LanguageLookupScope();
    ~LanguageLookupScope();
    LanguageLookupScope(const LanguageLookupScope&) = delete;
    LanguageLookupScope& operator=(const LanguageLookupScope&) = delete;

    // The scope that keeps this thread's answers; null outside every scope.
    static LanguageLookupScope* Current();

    // What a default device mode is built from: the device name (or none),
    // the paper country and the language library chosen.
    struct DefaultKey {
        std::optional<std::u16string> deviceName;
        bool metric = false;
        std::u16string library;
        bool operator==(const DefaultKey&) const = default;
    };
    const std::vector<BYTE>* FindDefault(const DefaultKey& key) const;
    void KeepDefault(DefaultKey key, std::vector<BYTE> bytes);

private:
    bool owner_;
    std::vector<std::pair<std::u16string, DWORD>> failures_; // chosen library name, error
    std::vector<std::pair<DefaultKey, std::vector<BYTE>>> defaults_;
    friend DWORD LoadLanguageLibrary(HMODULE& library);
};

// The language library held for the length of one call, freed at the end.
class ScopedLanguageLibrary {
public:
    ScopedLanguageLibrary();
    ~ScopedLanguageLibrary();
    ScopedLanguageLibrary(const ScopedLanguageLibrary&) = delete;
    ScopedLanguageLibrary& operator=(const ScopedLanguageLibrary&) = delete;
    HMODULE get() const { return library_; }

private:
    HMODULE library_ = nullptr;
};
