#include "phone_book/person_names.h"

#include <algorithm>
#include <utility>

#include "phone_book/blanks.h"

namespace {

// Han, kana and Hangul.
bool IsFamilyFirstScript(char16_t c) {
    return (c >= u'\u3040' && c <= u'\u30ff') || (c >= u'\u3400' && c <= u'\u4dbf') ||
           (c >= u'\u4e00' && c <= u'\u9fff') || (c >= u'\uac00' && c <= u'\ud7af') ||
           (c >= u'\uf900' && c <= u'\ufaff') || (c >= u'\uff66' && c <= u'\uff9f');
}

bool IsFamilyFirst(std::u16string_view text) { return std::any_of(text.begin(), text.end(), IsFamilyFirstScript); }

} // namespace

std::u16string JoinedName(std::u16string_view given, std::u16string_view middle, std::u16string_view family) {
    const bool familyFirst = IsFamilyFirst(given) || IsFamilyFirst(family) || IsFamilyFirst(middle);
    std::u16string_view order[] = {given, middle, family};
    if (familyFirst)
        std::swap(order[0], order[2]);
    std::u16string name;
    for (std::u16string_view part : order) {
        part = TrimmedBlanks(part);
        if (part.empty())
            continue;
        if (!name.empty() && !familyFirst)
            name += u' ';
        name += part;
    }
    return name;
}

NameParts SplitName(std::u16string_view name) {
    name = TrimmedBlanks(name);
    if (std::size_t comma = name.find(u','); comma != std::u16string_view::npos)
        return {std::u16string(TrimmedBlanks(name.substr(0, comma))), std::u16string(TrimmedBlanks(name.substr(comma + 1)))};
    if (IsFamilyFirst(name)) {
        std::size_t blank = name.find_first_of(u" \u3000");
        if (blank != std::u16string_view::npos)
            return {std::u16string(name.substr(0, blank)), std::u16string(TrimmedBlanks(name.substr(blank + 1)))};
    } else if (std::size_t blank = name.find_last_of(u' '); blank != std::u16string_view::npos) {
        return {std::u16string(name.substr(blank + 1)), std::u16string(TrimmedBlanks(name.substr(0, blank)))};
    }
    return {u"", std::u16string(name)};
}
