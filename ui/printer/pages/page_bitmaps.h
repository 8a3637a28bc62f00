// The pages' pictures: bitmaps of the bitmap library drawn stretched, and
// previews lightened or darkened for the print density.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi_types.h"
#include "platform/win_types.h"

// 24-bit bottom-up bits of a bitmap (rows padded to 4 bytes) and their
// header; false when the bitmap cannot be read.
bool ReadBitmapBits(HBITMAP bitmap, int& width, int& height, std::vector<std::uint8_t>& bits, BITMAPINFO& info);

// Density levels of a preview: 0 lighter, 1 as drawn, 2 darker. Every pixel
// that is not white changes, but the frame (the first three and last two
// rows, the first 7 and last 6 bytes of each row) keeps its colour.
void AdjustBitmapBits(std::vector<std::uint8_t>& bits, int width, int height, int level);

// The whole bitmap stretched into the rectangle.
void DrawBitmapStretched(HDC dc, HBITMAP bitmap, const RECT& rect);
// The bitmap adjusted for `level`, stretched into the rectangle.
void DrawAdjustedBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, int level);
