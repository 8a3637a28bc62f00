// A person's name between the parts that address books keep (given, middle
// and family name) and the one text the device stores.
//
// Names in Chinese, Japanese or Korean script are written family name first
// and without blanks ("张" and "伟" give "张伟"); every other name given name
// first, the parts joined with a blank.
#pragma once

#include <string>
#include <string_view>

std::u16string JoinedName(std::u16string_view given, std::u16string_view middle, std::u16string_view family);

struct NameParts {
    std::u16string family;
    std::u16string given;
    bool operator==(const NameParts&) const = default;
};

// The parts a stored name reads as where its form tells them: "Family,
// Given" at its comma, "Given Family" at its last blank, a family-first
// name at its first blank; a name of one word is the given name alone.
NameParts SplitName(std::u16string_view name);
