// The printer's default device mode, for a device context opened without one.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

// The queue's default device mode (GetPrinterW level 2 for its name, then
// DocumentPropertiesW into a block of the size it asks for); empty when it
// cannot be read.
std::vector<std::uint8_t> ReadDefaultDevmode(HANDLE hPrinter);
