// The name column of the wizard's lists (the printers found, the queues to
// uninstall).
#pragma once

#include "platform/win_types.h"

// The list's first column takes what its other columns and a vertical
// scroll bar leave of the list, never less than `least`, and more when a
// name of its rows needs it: every name shows whole, and the list then
// scrolls sideways to the other columns.
void FitNameColumn(HWND list, int least);
