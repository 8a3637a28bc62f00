// The guide's own pictures: loaded from the program's resources, drawn
// stretched, and made into pattern brushes.
#pragma once

#include "platform/gdi.h"

// A picture of the program's resources, or null; free it with FreeGuideBitmap.
HBITMAP LoadGuideBitmap(LPCWSTR name);
void FreeGuideBitmap(HBITMAP bitmap);
// Stretches the whole picture over `rect`; false for an unknown picture.
bool StretchGuideBitmap(HDC hdc, HBITMAP bitmap, const RECT& rect);
// A pattern brush of the picture `name`, or null when it is missing.
HBRUSH GuidePatternBrush(LPCWSTR name);
