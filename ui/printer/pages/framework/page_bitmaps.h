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

// The page picture (of the rectangle's size) reduced to `percent` at the
// top-left corner of a white page with a black outline; at 100 the picture
// as it is. The picture's frame is whitened first so it does not show.
void DrawScaledPage(HDC dc, HBITMAP bitmap, const RECT& rect, int percent);
// The same on bits: 24-bit bottom-up pictures, the result of the page's size.
std::vector<std::uint8_t> ScalePageBits(const std::vector<std::uint8_t>& picture, int width, int height,
                                        int pageWidth, int pageHeight, int percent);
