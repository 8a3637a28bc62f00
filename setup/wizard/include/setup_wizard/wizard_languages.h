// The wizard's fixed language tables.
#pragma once

#include <string_view>

// The name the language combo boxes show; empty for a name not in the table.
std::u16string_view LanguageDisplayName(std::u16string_view languageName);
// The file suffix when the configuration gives none: "enus" for any name
// not in the table.
std::u16string_view SuffixOfLanguage(std::u16string_view languageName);
