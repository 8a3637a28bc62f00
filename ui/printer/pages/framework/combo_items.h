// Owner-drawn combo box items: a row of 12 points with an optional picture.
#pragma once

#include "platform/window.h"

// The row height: 12 points at the screen's vertical resolution, at least 16.
int ComboRowHeight();
void MeasureComboItem(HWND dialog, MEASUREITEMSTRUCT* measure);
// Draws the item with `text` (or the item's own text when empty) and the
// picture stretched to the row's scale in front of it.
void DrawComboItem(HWND dialog, const DRAWITEMSTRUCT* draw, HBITMAP bitmap, LPCWSTR text);
