#include "model/language.h"

#include <algorithm>
#include <array>

#include "model/os_helpers.h"
#include "model/process_state.h"
#include "model/system_calls.h"
#include "platform/machine_settings.h"
#include "platform/registry.h"
#include "platform/win_errors.h"

namespace {

constexpr LanguageRow kEnglish{u"English", u"enus", false, false};

constexpr std::array<LanguageRow, 14> kLanguages{{
    {u"Simplified_Chinese", u"zhcn", false, false},
    kEnglish,
    {u"Russian", u"ru", false, true},
    {u"Japanese", u"ja", false, false},
    {u"Arabic", u"ar", true, false},
    {u"French", u"fr", false, true},
    {u"Italian", u"it", false, true},
    {u"Spanish", u"esmx", false, false},
    {u"Swedish", u"sv", false, true},
    {u"Norwegian", u"no", false, true},
    {u"Hebrew", u"he", true, false},
    {u"German", u"de", false, true},
    {u"Traditional_Chinese", u"zhtw", false, false},
    {u"Turkish", u"tr", false, true},
}};

// The ids are held in the row, not pointed to, as in LanguageRow; unused
// places hold 0, which is no language listed.
struct LanguageIds {
    char16_t word[20];
    LANGID ids[19];
};

constexpr LanguageIds kSystemLanguages[] = {
    {u"Simplified_Chinese", {0x0804, 0x0C04, 0x1004, 0x1404}},
    {u"Traditional_Chinese", {0x0404}},
    {u"English",
     {0x0409, 0x0809, 0x0C09, 0x1009, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09, 0x3009, 0x3409,
      0x4009, 0x4409, 0x4809}},
    {u"Russian", {0x0419}},
    {u"Japanese", {0x0411}},
    {u"Hebrew", {0x040D}},
    {u"Turkish", {0x041F}},
    {u"Arabic",
     {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401,
      0x3801, 0x3C01, 0x4001}},
    {u"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {u"Italian", {0x0410, 0x0810}},
    // 0x040A (traditional sort) is not listed: it gives English.
    {u"Spanish",
     {0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A, 0x380A,
      0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
    {u"Norwegian", {0x0414, 0x0814}},
    {u"Swedish", {0x041D, 0x081D}},
    {u"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
};

constexpr DWORD kLanguageValueBytes = 256;
constexpr std::size_t kMaxWordChars = 127;

// The word the plug-in goes by: the registry's, else the system's.
std::u16string ChosenWord() {
    std::u16string word;
    GetLanguageName(word);
    if (word.empty()) {
        word = GetSystemLanguageName();
    }
    return word;
}

} // namespace

std::u16string ChosenLibraryName() {
    const LanguageRow& row = LanguageRowOf(ChosenWord());
    if (row.rightToLeft) {
        SetRightToLeft();
    }
    if (row.decimalComma) {
        SetDecimalComma();
    }
    return LanguageLibraryName(row);
}

namespace {

thread_local LanguageLookupScope* t_lookupScope = nullptr;

bool CanLoad(const std::u16string& path) {
    ModelSystemCalls calls = SystemCalls();
    HMODULE module = calls.loadLibraryEx(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        return false;
    }
    calls.freeLibrary(module);
    return true;
}

DWORD LoadChosenLanguageLibrary(const std::u16string& name, HMODULE& library) {
    // The chosen library is loaded for use straight away: a library that
    // loads needs no check beforehand. Only when it fails is it checked as
    // data, and one that cannot even be read gives way to English, as
    // GetLanguageDllPath chooses.
    ModelSystemCalls calls = SystemCalls();
    std::u16string path = PluginFolder() + name;
    library = calls.loadLibraryEx(path.c_str(), nullptr, 0);
    DWORD error = library == nullptr ? GetLastError() : 0;
    if (library == nullptr && name != kFallbackLanguageDll && !CanLoad(path)) {
        path = PluginFolder() + std::u16string(kFallbackLanguageDll);
        library = calls.loadLibraryEx(path.c_str(), nullptr, 0);
        error = library == nullptr ? GetLastError() : 0;
    }
    if (library == nullptr) {
        return error != 0 ? error : static_cast<DWORD>(ERROR_MOD_NOT_FOUND);
    }
    return 0;
}

} // namespace

const LanguageRow& LanguageRowOf(std::u16string_view word) {
    for (const LanguageRow& row : kLanguages) {
        if (row.word == word) {
            return row;
        }
    }
    return kEnglish;
}

std::span<const LanguageRow> LanguageRows() { return kLanguages; }

std::u16string LanguageLibraryName(const LanguageRow& row) { return u"7306" + std::u16string(row.code) + u".dll"; }

std::u16string_view LanguageWordOf(LANGID id) {
    for (const LanguageIds& entry : kSystemLanguages) {
        for (LANGID listed : entry.ids) {
            if (listed != 0 && listed == id) {
                return entry.word;
            }
        }
    }
    return kEnglish.word;
}

void GetLanguageName(std::u16string& word) {
    std::u16string keyName = u"Software\\" + DriverName();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    // The installer stores the word without a terminator: the buffer keeps
    // one unit more than is read, so the text always ends.
    WCHAR text[kLanguageValueBytes / 2 + 1] = {};
    DWORD type = 0;
    DWORD size = kLanguageValueBytes;
    LONG rc = RegQueryValueExW(key, u"Language", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || size > kLanguageValueBytes) {
        return;
    }
    std::size_t units = std::min<std::size_t>(size / 2, kMaxWordChars);
    std::u16string_view value(text, units);
    word.assign(value.substr(0, value.find(u'\0')));
}

std::u16string GetSystemLanguageName() { return std::u16string(LanguageWordOf(GetSystemDefaultLangID())); }

std::u16string GetLanguageDllPath() {
    std::u16string name = ChosenLibraryName();
    if (CanLoad(PluginFolder() + name)) {
        return name;
    }
    return std::u16string(kFallbackLanguageDll);
}

std::u16string GetHelpFileName() {
    return u"\\3\\7306" + std::u16string(LanguageRowOf(ChosenWord()).code) + u".chm";
}

DWORD LoadLanguageLibrary(HMODULE& library) {
    // What a load finds depends only on the chosen file name (the folder is
    // the plug-in's own): another driver that chooses the same name meets
    // the same failure.
    std::u16string name = ChosenLibraryName();
    LanguageLookupScope* scope = t_lookupScope;
    if (scope != nullptr) {
        for (const auto& [failedName, error] : scope->failures_) {
            if (failedName == name) {
                library = nullptr;
                SetLastError(error);
                return error;
            }
        }
    }
    DWORD error = LoadChosenLanguageLibrary(name, library);
    if (error != 0 && scope != nullptr) {
        scope->failures_.emplace_back(std::move(name), error);
    }
    return error;
}

LanguageLookupScope::LanguageLookupScope() : owner_(t_lookupScope == nullptr) {
    if (owner_) {
        t_lookupScope = this;
    }
}

LanguageLookupScope::~LanguageLookupScope() {
    if (owner_) {
        t_lookupScope = nullptr;
    }
}

LanguageLookupScope* LanguageLookupScope::Current() {
    return t_lookupScope;
}

const std::vector<BYTE>* LanguageLookupScope::FindDefault(const DefaultKey& key) const {
    for (const auto& [kept, bytes] : defaults_) {
        if (kept == key) {
            return &bytes;
        }
    }
    return nullptr;
}

void LanguageLookupScope::KeepDefault(DefaultKey key, std::vector<BYTE> bytes) {
    defaults_.emplace_back(std::move(key), std::move(bytes));
}

ScopedLanguageLibrary::ScopedLanguageLibrary() {
    if (LoadLanguageLibrary(library_) != 0) {
        library_ = nullptr;
    }
}

ScopedLanguageLibrary::~ScopedLanguageLibrary() {
    if (library_ != nullptr) {
        SystemCalls().freeLibrary(library_);
    }
}
