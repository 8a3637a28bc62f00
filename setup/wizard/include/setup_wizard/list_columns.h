// The columns of the wizard's lists (the printers found, the queues to
// uninstall).
#pragma once

#include <span>

#include "platform/win_types.h"

// Widths for the list's columns, once its rows are in: each column after
// the first as wide as its widest cell, never less than its `least` width;
// the first (the names) takes what they and a vertical scroll bar leave of
// the list, never less than its own least width, and more when a name of
// its rows needs it. Every cell shows whole; the list then scrolls sideways.
void FitColumns(HWND list, std::span<const int> least);
