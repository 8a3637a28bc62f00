// Drawing the guide's pictures with Cairo.
#pragma once

#include <string>

#include "art_canvas.h"

namespace guide_pictures {

// Draws the picture of that resource name on a canvas of its size; false
// for a name the guide does not show.
bool DrawGuidePicture(const std::string& name, picture_art::Canvas& canvas);

} // namespace guide_pictures
