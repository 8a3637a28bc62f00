// The fourteen languages the package ships: the word the installer stores
// in "Language", the code in library names, and whether it reads right to
// left (its libraries' dialogs are mirrored).
#pragma once

namespace platform_testing {

struct ShippedLanguage {
    const char* code;
    const char16_t* word;
    bool rightToLeft;
};

inline constexpr ShippedLanguage kShippedLanguages[] = {
    {"enus", u"English", false}, {"zhcn", u"Simplified_Chinese", false}, {"zhtw", u"Traditional_Chinese", false},
    {"ru", u"Russian", false},   {"ja", u"Japanese", false},             {"ar", u"Arabic", true},
    {"fr", u"French", false},    {"it", u"Italian", false},              {"esmx", u"Spanish", false},
    {"no", u"Norwegian", false}, {"sv", u"Swedish", false},              {"he", u"Hebrew", true},
    {"de", u"German", false},    {"tr", u"Turkish", false},
};

} // namespace platform_testing
