// The fax number that a field of another program's file holds, as the device
// stores it: digits and the dialling characters + - * #.
//
// The field must begin with its number (after blanks and a "tel:" scheme);
// blanks, dots and brackets between the digits are dropped. The number ends
// where anything else begins: a letter (an extension such as "ext. 12",
// "x12" or ";ext=12" is not dialled), a second "+", a line break, or a list
// mark such as ":::". A slash, comma or semicolon after a number of its own (seven digits
// or more) starts the next number of a list; after fewer it is part of the
// number ("030/5551234", "9,5550100"). Only the first number is taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number, or none when the field holds no number or one longer than a
// device record holds (never cut).
std::optional<std::u16string> FaxNumberOfField(std::u16string_view field);
