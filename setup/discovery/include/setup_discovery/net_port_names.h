// Standard TCP/IP port names for the rows the user ticked. The ports are
// made later by the install worker, so every row counts on from the one
// next free name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr std::u16string_view kNetPortBase = u"PNET";

// Row 0 gets `nextFree` itself; row i the base followed by nextFree's whole
// number plus i, at least three digits. Counting on from the whole number
// keeps "PNET1000" from leading back to existing ports such as "PNET001".
// Empty when there is no free name to count from.
std::u16string NetPortNameForRow(std::u16string_view nextFree, std::size_t row);
