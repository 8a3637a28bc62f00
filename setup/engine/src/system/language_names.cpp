// The installer's language names by user-interface language identifier.
#include <algorithm>
#include <array>

#include "platform/format.h"
#include "platform/machine_settings.h"
#include "setup_engine/system_checks.h"

namespace {

// Pairs one language name with every user-interface language identifier that maps to it.
struct LanguageIds {
    std::u16string_view name;
    std::initializer_list<LANGID> ids;
};

// Every identifier not listed is English.
const LanguageIds kLanguages[] = {
    {u"Arabic", {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001,
                 0x3401, 0x3801, 0x3C01, 0x4001}},
    {u"Simplified_Chinese", {0x0804}},
    {u"Traditional_Chinese", {0x0404, 0x0C04, 0x1004, 0x1404}},
    {u"French", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
    {u"German", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {u"Italian", {0x0410, 0x0810}},
    {u"Japanese", {0x0411}},
    {u"Russian", {0x0419}},
    // Not 0x040A, the traditional sort: that one is English.
    {u"Spanish", {0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A, 0x2C0A, 0x300A, 0x340A,
                  0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
    {u"Norwegian", {0x0414, 0x0814}},
    {u"Swedish", {0x041D, 0x081D}},
    {u"Hebrew", {0x040D}},
    {u"Turkish", {0x041F}},
    {u"Polish", {0x0415}},
    {u"Portuguese", {0x0416, 0x0816}},
};

} // namespace

// Scans the table in order and returns the name of the first entry that holds this exact
// identifier. For example, 0x0C0C gives French, while 0x040A and any unlisted identifier give
// English.
std::u16string_view LanguageNameOf(LANGID language) {
    for (const LanguageIds& entry : kLanguages)
        if (std::find(entry.ids.begin(), entry.ids.end(), language) != entry.ids.end())
            return entry.name;
    return u"English";
}

// Uses the user's default user-interface language, not the system's. The copy is bounded by the
// smaller of the caller's size and kLanguageNameChars, so a large caller buffer never receives
// more than that.
void GetUILanguageName(WCHAR* out, std::size_t chars) {
    platform::CopyTruncated(LanguageNameOf(GetUserDefaultUILanguage()), out, std::min(chars, kLanguageNameChars));
}
