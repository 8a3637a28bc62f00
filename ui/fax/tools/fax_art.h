// The fax settings dialog's pictures drawn with Cairo: the page in each
// orientation and the small fax machine our language libraries show as the
// link to the support site.
#pragma once

#include "art_canvas.h"

namespace fax_art {

using picture_art::Canvas;

// A fax page, upright or wide, in the middle of the picture: the fax header
// line, a large "A" and lines of text.
void DrawPortraitPage(Canvas& canvas);
void DrawLandscapePage(Canvas& canvas);

void DrawFaxMachine(Canvas& canvas);

} // namespace fax_art
