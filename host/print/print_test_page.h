// The print command's built-in test page, drawn with GDI calls.
#pragma once

#include "platform/gdi.h"

namespace zeruv_print {

// Draws the test page on `hdc`, scaled to the DC's printable area (u is a
// hundredth of its width): the title in white on a black band from 2u to 10u
// down and 2u in from either side, text in several sizes and angles, lines,
// filled and hatched shapes, a gray ramp and a colour image.
bool DrawTestPage(HDC hdc);

} // namespace zeruv_print
