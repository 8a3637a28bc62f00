// The program icon of the installer's frames: set as the window's big and
// small icon, painted centred while the frame is minimised, and handed out
// when the minimised frame is dragged.
#pragma once

#include "platform/win_types.h"

// Icon 128 of the module the installer's resources come from now; null without one.
HICON LoadFrameIcon();
void SetFrameIcons(HWND frame, HICON icon);
// Paints `icon` centred over the icon background when the frame is minimised
// (true); false when the frame is not, and the default painting is due.
bool PaintMinimisedFrameIcon(HWND frame, HICON icon);
