// The two parts of a UI context's working device mode, in their byte form:
// what the favourite store and the change tracker work on.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

namespace printprops {

constexpr std::size_t kPublicDevmodeSize = 220;   // DEVMODEW
constexpr std::size_t kPrivateDevmodeSize = 4844; // PRIVDEVMODE

struct DevmodeParts {
    BYTE* publicPart = nullptr;  // kPublicDevmodeSize bytes
    BYTE* privatePart = nullptr; // kPrivateDevmodeSize bytes
};

} // namespace printprops
