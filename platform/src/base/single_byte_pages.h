// Code pages that the system's converter (iconv) lacks, held as the table
// of their upper half: one byte a character, the lower half ASCII.
#pragma once

#include <array>

#include "platform/win_types.h"

namespace platform {

using UpperHalf = std::array<char16_t, 128>;

// The table of `codePage`, or null when iconv converts it.
const UpperHalf* SingleByteTable(UINT codePage);

} // namespace platform
