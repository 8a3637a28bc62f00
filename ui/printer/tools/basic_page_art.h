// The Basic page's pictures: how the sheets come out two-sided or not, and
// the order of the copies in the output tray.
#pragma once

#include "art_canvas.h"

namespace picture_art {

struct DuplexPicture {
    int orientation = 1; // 1 portrait, 2 landscape
    int duplex = 1;      // 1 one-sided, 2 long edge, 3 short edge
    bool rotatedFeed = false;

    bool operator==(const DuplexPicture&) const = default;
};

struct CollatePicture {
    bool collate = false;
    bool reverse = false;

    bool operator==(const CollatePicture&) const = default;
};

void DrawDuplex(Canvas& canvas, const DuplexPicture& p);
void DrawCollate(Canvas& canvas, const CollatePicture& p);

} // namespace picture_art
