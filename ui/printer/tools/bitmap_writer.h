// A drawn picture written as the 8-bit BMP file a resource script embeds.
#pragma once

#include <string>

#include "art_canvas.h"

namespace picture_art {

// False, with a line on stderr naming `tool`, when the picture could not be
// drawn or the file written. `mirrored` stores it left for right, for a
// right-to-left library: its mirrored windows then show it as drawn.
bool WriteBitmap8(const Canvas& canvas, const std::string& path, const char* tool, bool mirrored = false);

} // namespace picture_art
