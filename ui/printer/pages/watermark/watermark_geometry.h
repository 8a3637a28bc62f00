// The arithmetic of the watermark preview, kept apart from GDI so that it can
// be checked on its own: font height, angle, colours, where the text goes and
// how a bitmap watermark is grayed and lightened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi_types.h"
#include "platform/win_types.h"

// Nominal height of a text watermark of `points` at `dpiX` (LOGPIXELSX).
int WatermarkNominalHeight(int points, int dpiX);
// lfHeight of the preview font for a nominal height at `dpiY` (LOGPIXELSY).
int WatermarkFontHeight(int nominalHeight, int dpiY);
// Escapement in tenths of a degree, 0 to 3599, of an angle in degrees.
int WatermarkEscapement(int angle);
// Text colour of a darkness level: 0 lightest to 3 darkest, others black.
COLORREF DarknessColor(int darkness);
// The colour as gray: each part the mean of the three.
COLORREF GrayColor(COLORREF color);

// What the placement of a text watermark needs of its record.
struct TextWatermarkShape {
    int escapement = 0; // WatermarkEscapement
    int points = 0;
    bool italic = false;
    int position = 5; // 10: custom, at xPercent / yPercent
    int xPercent = 50;
    int yPercent = 50;
};

struct TextPlacement {
    POINT start{};   // top-left corner of the unrotated text, from the page's origin
    SIZE extent{};   // the text's extent, grown for italics
    SIZE box{};      // the rotated text's bounding box
};

// Centres the text of `extent` (as measured in its font) on a page of
// `pageWidth` x `pageHeight`, rotated by the escapement.
TextPlacement PlaceTextWatermark(const TextWatermarkShape& shape, SIZE extent, int pageWidth, int pageHeight);

// Gray of a 24-bit pixel (blue, green, red).
std::uint8_t GrayPixel(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
// The lightening of blended bitmap watermarks: 0 and 255 stay, mid-tones lighten.
const std::array<std::uint8_t, 256>& LighteningTable();

// Largest bitmap the preview reads, in bytes of 24-bit rows.
inline constexpr std::size_t kMaxPreviewBitmapBytes = 64u * 1024u * 1024u;
// Bytes of a 24-bit bottom-up picture of that size (rows padded to 4 bytes);
// 0 for an empty size or one above kMaxPreviewBitmapBytes.
std::size_t WatermarkBitsSize(long long width, long long height);
// A 24-bit bottom-up picture stretched to `toWidth` x `toHeight` by picking
// the nearest pixel; empty when either size is refused by WatermarkBitsSize.
std::vector<std::uint8_t> StretchWatermarkBits(const std::uint8_t* bits, int width, int height, int toWidth,
                                               int toHeight);
// Grays every pixel and, with `blend`, lightens every byte.
void GrayWatermarkBits(std::uint8_t* bits, int width, int height, bool blend);
