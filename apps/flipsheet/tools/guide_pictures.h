// The guide's pictures: their resource names and sizes in pixels, as the
// guide window shows them.
#pragma once

#include <array>

namespace guide_pictures {

struct PictureSize {
    const char* name;
    int width;
    int height;
};

inline constexpr std::array<PictureSize, 9> kPictures{{
    {"BACKGROUND", 477, 299}, // stretched over the whole window
    {"TITLE", 179, 26},       // the title's pattern
    {"STEP", 210, 177},       // the steps text's pattern
    // Take the printed sheets out, turn them over, put them back: for this
    // printer, whose output tray lies under its scanner...
    {"BITMAP4", 250, 180},
    {"BITMAP5", 250, 180},
    {"BITMAP6", 250, 180},
    // ...and for any other printer, with its output tray on top.
    {"BITMAP13", 250, 180},
    {"BITMAP14", 250, 180},
    {"BITMAP15", 250, 180},
}};

} // namespace guide_pictures
