// The fourteen languages the package ships: the word the installer stores
// in "Language", the code in library names, whether it reads right to left
// (its libraries' dialogs are mirrored), and the user-interface language of
// the Windows a user of it has.
#pragma once

#include "platform/win_types.h"

namespace platform_testing {

struct ShippedLanguage {
    const char* code;
    const char16_t* word;
    bool rightToLeft;
    LANGID windowsLanguage;
};

inline constexpr ShippedLanguage kShippedLanguages[] = {
    {"enus", u"English", false, 0x0409}, {"zhcn", u"Simplified_Chinese", false, 0x0804},
    {"zhtw", u"Traditional_Chinese", false, 0x0404}, {"ru", u"Russian", false, 0x0419},
    {"ja", u"Japanese", false, 0x0411},  {"ar", u"Arabic", true, 0x0401},
    {"fr", u"French", false, 0x040C},    {"it", u"Italian", false, 0x0410},
    {"esmx", u"Spanish", false, 0x0C0A}, {"no", u"Norwegian", false, 0x0414},
    {"sv", u"Swedish", false, 0x041D},   {"he", u"Hebrew", true, 0x040D},
    {"de", u"German", false, 0x0407},    {"tr", u"Turkish", false, 0x041F},
};

} // namespace platform_testing
