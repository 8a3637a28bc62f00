// The fax number that a field of another program's file holds, as the device
// stores it: digits and the dialling characters + - * #.
//
// The field is read as people write numbers in every script: digits of any
// script and full-width forms are digits; spaces, joiners and direction marks
// (as right-to-left programs put around numbers), dots and brackets separate
// groups and are dropped; every dash is a hyphen (so is a katakana prolonged
// sound mark between digits). The number may follow blanks, a "tel:" scheme
// or a label ending in a colon ("Fax: +49 30 1234567"). A trunk prefix after
// the country code is left out as DialledNumber says ("+49 (0)30 1234567" is
// "+49301234567"; without the country code the 0 is dialled).
//
// The number ends where something else begins: an extension ("ext. 12",
// "x12", ";ext=12", not dialled), a word after a whole number (seven digits
// or more) and a blank ("555 0100 office"), a letter of another script, a
// second "+", a line break, or a list mark such as ":::". A slash, comma or
// semicolon after a whole number starts the next number of a list; after
// fewer digits it is part of the number ("030/5551234", "9,5550100"). Only
// the first number is taken. Any other character inside the number refuses
// the field: it is never cut there.
//
// Latin letters among the digits spell a number on the keypad
// ("1-800-FAX-ME-NOW"): such a field holds no number the device can dial.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The number, or none when the field holds no number, one spelt with
// letters, one with a character that has no place in a number, or one longer
// than a device record holds (never cut).
std::optional<std::u16string> FaxNumberOfField(std::u16string_view field);
