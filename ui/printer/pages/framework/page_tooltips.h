// Information icons and their tooltips on the pages and dialogs. A tip's
// text is asked of its dialog (TTN_GETDISPINFOW) each time it shows.
#pragma once

#include "platform/win_types.h"

// Puts the information icon (1077 of the bitmap library, loaded once per
// process) on static control `id` and hides the control.
void ShowInfoIcon(HWND dialog, int id, HINSTANCE bitmapLibrary);
// A tooltip for control `id` of the dialog whose text the dialog supplies.
HWND CreateTooltip(HWND dialog, int id, HINSTANCE languageLibrary);
// Asks the dialog for the tip's text again while the control is enabled.
void RefreshTooltip(HWND dialog, HWND tooltip, int id);
