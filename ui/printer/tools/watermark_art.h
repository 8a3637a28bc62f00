// The pictures of the Watermark page and of its text and bitmap watermark
// dialogs: small pages showing what a watermark does.
#pragma once

#include "art_canvas.h"

namespace picture_art {

enum class WatermarkPicture {
    Text,       // a text across a page
    Image,      // a faint picture on a page
    Angle,      // a text at an angle, the angle marked
    Position,   // a text where the cross lines meet
    Darkness,   // the darkness steps
    BitmapFile, // a picture file
    Blend,      // a picture blended with the page's text
};

void DrawWatermark(Canvas& canvas, WatermarkPicture what);

} // namespace picture_art
