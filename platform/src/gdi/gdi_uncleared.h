// A DIB section whose bits are left as the allocator gives them, for the
// window layer's pictures that are wholly overwritten before anything reads
// them.
#pragma once

#include "platform/gdi.h"

namespace platform::gdi {

// As CreateDIBSection (DIB_RGB_COLORS, no section), without zero-filling the bits.
HBITMAP CreateUnclearedDibSection(const BITMAPINFO* bmi, void** bits);

} // namespace platform::gdi
