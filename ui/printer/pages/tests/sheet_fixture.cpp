#include "sheet_fixture.h"

#include <algorithm>
#include <iterator>

#include "devmode/devmode_layout.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/property_sheets.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform_testing/programs.h"

LONG RunDocumentSheet(HANDLE printer, const SheetAction& act, DEVMODEW* out, DWORD mode, bool* shown, DEVMODEW* in) {
    platform::TestUser user;
    bool appeared = false;
    user.WhenDialogWaits([&](HWND sheet) {
        appeared = true;
        act(sheet, user);
    });
    std::u16string name = kDriverName;
    LONG result = DocumentPropertiesW(nullptr, printer, name.data(), out, in,
                                      DM_PROMPT | mode | (out != nullptr ? DM_OUT_BUFFER : 0) |
                                          (in != nullptr ? DM_IN_BUFFER : 0));
    if (shown != nullptr) {
        *shown = appeared;
    }
    return result;
}

std::vector<BYTE> ChooseOnSheet(HANDLE printer, const SheetAction& act, std::vector<BYTE> in) {
    std::vector<BYTE> out(devmode::kDevmodeSize, 0);
    const LONG result = RunDocumentSheet(
        printer,
        [&](HWND sheet, platform::TestUser& user) {
            act(sheet, user);
            user.PressSheetButton(sheet, IDOK);
        },
        AsDevmode(out), 0, nullptr, in.empty() ? nullptr : AsDevmode(in));
    return result == IDOK ? out : std::vector<BYTE>{};
}

BOOL RunDeviceSheet(HANDLE printer, const SheetAction& act, bool* shown) {
    platform::TestUser user;
    bool appeared = false;
    user.WhenDialogWaits([&](HWND sheet) {
        appeared = true;
        act(sheet, user);
    });
    BOOL result = PrinterProperties(nullptr, printer);
    if (shown != nullptr) {
        *shown = appeared;
    }
    return result;
}

std::vector<std::u16string> PageTitles(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return platform::TestUser::Items(tab);
}

std::vector<platform_testing::ShippedLanguage> ShippedLanguagesRightToLeftLast() {
    std::vector<platform_testing::ShippedLanguage> languages(std::begin(platform_testing::kShippedLanguages),
                                                             std::end(platform_testing::kShippedLanguages));
    std::stable_partition(languages.begin(), languages.end(), [](const auto& l) { return !l.rightToLeft; });
    return languages;
}

std::u16string LanguageLibraryName(const platform_testing::ShippedLanguage& language) {
    return u"7306" + platform::ToUtf16(language.code) + u".dll";
}

void UseLanguage(const platform_testing::ShippedLanguage& language) {
    platform_testing::InstallProgram("printprops/" + platform::ToUtf8(LanguageLibraryName(language)),
                                     std::u16string(kPluginFolder) + LanguageLibraryName(language));
    StoreLanguage(language.word);
}

std::u16string LanguageLibraryText(const platform_testing::ShippedLanguage& language, UINT id) {
    const std::u16string path = std::u16string(kPluginFolder) + LanguageLibraryName(language);
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    WCHAR text[512] = {};
    const int chars = library != nullptr ? LoadStringW(library, id, text, 512) : 0;
    if (library != nullptr)
        FreeLibrary(library);
    return std::u16string(text, static_cast<std::size_t>(std::max(chars, 0)));
}
