// The Paper page's pictures (the paper and envelope shapes, the printed
// image), the orientation pictures of the Layout page and the banner the
// pages share.
#pragma once

#include "art_canvas.h"

namespace picture_art {

void DrawPaperShapes(Canvas& canvas);
void DrawPrintedImage(Canvas& canvas);
// A page with a large letter on it, upright in portrait or landscape.
void DrawOrientation(Canvas& canvas, bool landscape);
// The printer's name either side of a picture of the printer; its middle
// alone still shows the printer.
void DrawBanner(Canvas& canvas);

// The banner's ground: its key colour, an off-white.
inline constexpr Rgb kBannerGround{244 / 255.0, 243 / 255.0, 238 / 255.0};

} // namespace picture_art
