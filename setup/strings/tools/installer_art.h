// The installer's pictures drawn with Cairo: the install methods' icons, the
// skinned button's faces and the pages' backgrounds.
#pragma once

#include "art_canvas.h"

namespace installer_art {

using picture_art::Canvas;
using picture_art::Rgb;

// Icons stand at the left of the main page's install methods.
void DrawUsbIcon(Canvas& canvas);
void DrawWiredIcon(Canvas& canvas);
void DrawWirelessIcon(Canvas& canvas);
void DrawOneStepWirelessIcon(Canvas& canvas);

// The skin stretches a face over the whole button and writes the button's
// text over it, so a face is a plain gradient in its state's colour.
enum class ButtonState { Normal, Down, Over, Disabled };
void DrawButtonFace(Canvas& canvas, Rgb colour, ButtonState state);

// Pages stretch their background over the client area; their texts stand
// on it in black.
void DrawPageBackground(Canvas& canvas);

} // namespace installer_art
