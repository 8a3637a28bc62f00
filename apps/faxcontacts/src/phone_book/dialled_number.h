// A number as a person dials it from the machine's country, when it is
// written with an international prefix: "+", the prefix of the machine's
// country, or "00" or "011" before a number of another country. A trunk
// prefix written after the country code ("+49 (0)30", "0049 030") is dialled
// only from inside that country, so it is left out, for the countries whose
// numbers drop it (Italy's leading 0 is dialled: "+39 06" keeps it). Every
// other number is dialled as written.
#pragma once

#include <string>
#include <string_view>

// `written` holds digits and "+ - * #" as the field gives them; what comes
// back keeps its international prefix and grouping as written, less the
// trunk prefix and a hyphen that only stood beside it.
std::string DialledNumber(std::string_view written);
