// DIB sections whose bits are left as the allocator gives them, for the
// window layer's pictures: wholly overwritten before anything reads them, or
// filled with one value only when something first needs their bits.
#pragma once

#include <optional>

#include "platform/gdi.h"

namespace platform::gdi {

// A window picture: as CreateDIBSection (DIB_RGB_COLORS, no section) for a
// 32-bit DIB, its bits left as the allocator gives them, whose pixels may
// wait to be set to one value (see FillPictureLater). Drawing on
// it through a DC or reading it as a source writes waiting pixels first,
// unless the call writes every pixel itself; a solid fill of all of it only
// changes the value to come. Whoever reads or writes `bits` directly calls
// SettlePicture first.
HBITMAP CreatePictureDibSection(const BITMAPINFO* bmi, void** bits);
// Every pixel of the picture is now `pixel`, written when first needed.
void FillPictureLater(HBITMAP picture, ULONG pixel);
// The value every pixel of the picture waits for, if it waits.
std::optional<ULONG> WaitingFill(HBITMAP picture);
// Writes the picture's waiting pixels, if any.
void SettlePicture(HBITMAP picture);
// Every pixel of the picture was written through `bits`: nothing waits.
void ForgetWaitingFill(HBITMAP picture);

} // namespace platform::gdi
