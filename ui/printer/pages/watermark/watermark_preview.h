// The watermark preview: a small gray page with the watermark on it, drawn
// into the owner-drawn preview box of the Watermark page and of both
// watermark dialogs. A screen approximation; the printed watermark is the
// rendering driver's.
#pragma once

#include <string_view>

#include "model/watermark_defaults.h"
#include "platform/gdi_types.h"
#include "platform/win_types.h"
#include "platform/window.h"

// Paints the whole box of a WM_DRAWITEM from a copy of `record`;
// `orientation` is not used (the owner chose the box by it).
void DrawWatermarkPreview(const DRAWITEMSTRUCT& item, int orientation, const WatermarkRecord& record);

// The two drawing paths on a page of `page`'s size; the text path blackens
// `record`'s colour for the darkest level.
void DrawTextWatermark(HDC dc, POINT origin, const RECT& page, WatermarkRecord& record);
// Draws nothing for a picture that may not be opened (see watermark_files.h),
// cannot be loaded or is too large to read.
void DrawBitmapWatermark(HDC dc, const RECT& page, const WatermarkRecord& record);

// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
HFONT CreateWatermarkFont(HDC dc, std::u16string_view face, int nominalHeight, int style, int escapement);
