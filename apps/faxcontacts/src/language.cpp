#include "language.h"

#include <iterator>

#include "faxcontacts_globals.h"
#include "platform/debug_log.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace {

constexpr DWORD kLanguageValueBytes = 256;
constexpr DWORD kDriverDirectoryChars = 261;

struct LanguageRow {
    std::u16string_view word;
    LanguageFiles files;
};

constexpr LanguageFiles kEnglish{u"FaxContactsenus.dll", u"7306faxenus.chm", false};

constexpr LanguageRow kLanguages[] = {
    {u"Simplified_Chinese", {u"FaxContactszhcn.dll", u"7306faxzhcn.chm", false}},
    {u"Traditional_Chinese", {u"FaxContactszhtw.dll", u"7306faxzhtw.chm", false}},
    {u"English", kEnglish},
    {u"Russian", {u"FaxContactsru.dll", u"7306faxru.chm", false}},
    {u"Japanese", {u"FaxContactsja.dll", u"7306faxja.chm", false}},
    {u"French", {u"FaxContactsfr.dll", u"7306faxfr.chm", false}},
    {u"Italian", {u"FaxContactsit.dll", u"7306faxit.chm", false}},
    {u"Spanish", {u"FaxContactsesmx.dll", u"7306faxesmx.chm", false}},
    {u"German", {u"FaxContactsde.dll", u"7306faxde.chm", false}},
    {u"Turkish", {u"FaxContactstr.dll", u"7306faxtr.chm", false}},
    {u"Polish", {u"FaxContactspl.dll", u"7306faxpl.chm", false}},
    {u"Hebrew", {u"FaxContactshe.dll", u"7306faxenus.chm", true}},
    {u"Arabic", {u"FaxContactsar.dll", u"7306faxar.chm", true}},
    {u"Portuguese", {u"FaxContactspt.dll", u"7306faxpt.chm", false}},
    {u"Swedish", kEnglish},
    {u"Norwegian", kEnglish},
};

// A primary language (low 10 bits) with the sublanguages (high 6 bits) that
// give a word; every other id gives English.
struct SystemLanguage {
    WORD primary;
    WORD firstSub;
    WORD lastSub;
    std::u16string_view word;
};

constexpr SystemLanguage kSystemLanguages[] = {
    {0x04, 2, 5, u"Simplified_Chinese"}, // 0x0804, 0x0C04, 0x1004, 0x1404
    {0x04, 1, 1, u"Traditional_Chinese"},
    {0x19, 1, 1, u"Russian"},
    {0x11, 1, 1, u"Japanese"},
    {0x0C, 1, 6, u"French"},
    {0x10, 1, 2, u"Italian"},
    {0x0A, 2, 20, u"Spanish"}, // 0x040A (traditional sort) is not among them
    {0x07, 1, 5, u"German"},
    {0x1F, 1, 1, u"Turkish"},
    {0x15, 1, 1, u"Polish"},
    {0x0D, 1, 1, u"Hebrew"},
    {0x01, 1, 16, u"Arabic"},
    {0x16, 1, 2, u"Portuguese"},
    {0x1D, 1, 2, u"Swedish"},
    {0x14, 1, 2, u"Norwegian"},
};

} // namespace

LanguageFiles LanguageFilesFor(std::u16string_view word) {
    for (const LanguageRow& row : kLanguages)
        if (row.word == word)
            return row.files;
    return kEnglish;
}

std::u16string_view LanguageWordFor(LANGID language) {
    WORD primary = language & 0x3FF;
    WORD sub = language >> 10;
    for (const SystemLanguage& row : kSystemLanguages)
        if (row.primary == primary && sub >= row.firstSub && sub <= row.lastSub)
            return row.word;
    return u"English";
}

std::u16string GetDriverFilesFolder() {
    WCHAR directory[kDriverDirectoryChars] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                    &needed))
        return {};
    directory[kDriverDirectoryChars - 1] = 0;
    return std::u16string(directory) + u"\\3\\";
}

std::u16string ReadLanguageValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    WCHAR value[kLanguageValueChars] = {};
    DWORD type = 0, bytes = kLanguageValueBytes;
    LONG result = RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // The value may be stored without a terminator; one character always stays free.
    std::size_t chars = bytes / sizeof(WCHAR);
    value[chars < kLanguageValueChars ? chars : kLanguageValueChars - 1] = 0;
    std::u16string word(value);
    OutputDebugStringW((u"Language = " + word).c_str());
    return word;
}

std::u16string GetSystemLanguageName() { return std::u16string(LanguageWordFor(GetSystemDefaultLangID())); }

std::u16string CurrentLanguageWord() {
    std::u16string word = ReadLanguageValue();
    return word.empty() ? GetSystemLanguageName() : word;
}

std::u16string GetHelpFileForLanguage() {
    return GetDriverFilesFolder() + std::u16string(LanguageFilesFor(CurrentLanguageWord()).help);
}

int LoadLanguageLibrary(HMODULE& module) {
    module = nullptr;
    g_strLanguage = CurrentLanguageWord();
    LanguageFiles files = LanguageFilesFor(g_strLanguage);
    if (files.rightToLeft)
        g_bRightToLeft = 1;
    std::u16string folder = GetDriverFilesFolder();
    // A bare name would be searched for along the path, where anyone may
    // have put a library of that name.
    if (!folder.empty()) {
        std::u16string path = folder + std::u16string(files.library);
        // Only its resources are used: it is never run.
        module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    if (module == nullptr) {
        g_strLanguage.clear();
        return 0;
    }
    return 1;
}
