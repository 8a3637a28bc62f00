#include "flipsheet/language_library.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "flipsheet/flipsheet_state.h"
#include "platform/libraries.h"
#include "platform/machine_settings.h"

namespace {

struct GuideLanguage {
    int index;
    const char16_t* word;
    std::initializer_list<LANGID> systemLanguages;
    const char16_t* library;
};

// There is no index 8.
const std::array<GuideLanguage, 14> kLanguages{{
    {0, u"English", {}, kEnglishLibrary},
    {1, u"Simplified_Chinese", {0x0804, 0x0C04, 0x1004, 0x1404}, u"7306zhcn.dll"},
    {2, u"Russian", {0x0419}, u"7306ru.dll"},
    {3, u"Japanese", {0x0411}, u"7306ja.dll"},
    {4, u"Arabic", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001,
                    0x3401, 0x3801, 0x3C01, 0x4001},
     u"7306ar.dll"},
    {5, u"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}, u"7306fr.dll"},
    {6, u"Italian", {0x0410, 0x0810}, u"7306it.dll"},
    {7, u"Spanish", {0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A,
                     0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A},
     u"7306esmx.dll"},
    {9, u"Norwegian", {0x0414, 0x0814}, u"7306no.dll"},
    {10, u"Swedish", {0x041D, 0x081D}, u"7306sv.dll"},
    {11, u"Hebrew", {0x040D}, u"7306he.dll"},
    {12, u"Traditional_Chinese", {0x0404}, u"7306zhtw.dll"},
    {13, u"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}, u"7306de.dll"},
    {14, u"Turkish", {0x041F}, u"7306tr.dll"},
}};

constexpr DWORD kValueNameChars = 255;
constexpr DWORD kValueDataBytes = 16383;
constexpr std::size_t kPathChars = 260;

int IndexOfSystemLanguage(LANGID language) {
    for (const auto& l : kLanguages)
        if (std::find(l.systemLanguages.begin(), l.systemLanguages.end(), language) != l.systemLanguages.end())
            return l.index;
    return kEnglishLanguage;
}

const GuideLanguage* LanguageOfWord(std::u16string_view word) {
    for (const auto& l : kLanguages)
        if (word == l.word)
            return &l;
    return nullptr;
}

// The text of a value's data, up to its first terminator (the stored text
// need not have one).
std::u16string DataText(const BYTE* data, DWORD bytes) {
    std::u16string text(bytes / sizeof(char16_t), u'\0');
    std::copy_n(data, text.size() * sizeof(char16_t), reinterpret_cast<BYTE*>(text.data()));
    return text.substr(0, text.find(u'\0'));
}

} // namespace

int GetLanguageIndex(HKEY key) {
    const LANGID system = GetSystemDefaultLangID();
    if (key == nullptr)
        return IndexOfSystemLanguage(system);
    int index = IndexOfSystemLanguage(system);
    std::vector<BYTE> data(kValueDataBytes);
    for (DWORD i = 0;; ++i) {
        WCHAR name[kValueNameChars + 1] = {};
        DWORD nameChars = kValueNameChars + 1;
        DWORD type = 0;
        DWORD dataBytes = kValueDataBytes;
        LONG rc = RegEnumValueW(key, i, name, &nameChars, nullptr, &type, data.data(), &dataBytes);
        if (rc == ERROR_MORE_DATA)
            continue; // a name or data too long for the buffers is not "Language"
        if (rc != ERROR_SUCCESS)
            break;
        if (std::u16string_view(name, nameChars) != u"Language")
            continue;
        if (const GuideLanguage* language = LanguageOfWord(DataText(data.data(), dataBytes)))
            index = language->index;
        break;
    }
    RegCloseKey(key);
    return index;
}

int SelectLanguageLibrary(LPCWSTR keyPath, std::u16string& libraryName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        key = nullptr;
    int index = GetLanguageIndex(key);
    libraryName = kEnglishLibrary;
    for (const auto& l : kLanguages)
        if (l.index == index)
            libraryName = l.library;
    // Only tried here: the guide loads the library again when it opens.
    HMODULE library = LoadLanguageLibrary(libraryName);
    if (library == nullptr) {
        libraryName = kEnglishLibrary;
        return kEnglishLanguage;
    }
    FreeLibrary(library);
    return index;
}

bool IsRightToLeftLanguage(int index) { return index == 4 || index == 11; }

std::u16string LanguageLibraryPath(const std::u16string& libraryName) {
    std::u16string path = Flipsheet().programFolder + libraryName;
    if (path.size() > kPathChars - 1)
        path.resize(kPathChars - 1);
    return path;
}

HMODULE LoadLanguageLibrary(const std::u16string& libraryName) {
    // Its texts are all the guide takes from it: it is never run.
    return LoadLibraryExW(LanguageLibraryPath(libraryName).c_str(), nullptr,
                          LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}
