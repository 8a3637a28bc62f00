// Start of the manual duplex guide for a two-sided job.
#pragma once

#include "platform/win_types.h"

// Starts "Flipsheet.exe" from the "\3\" folder of the printer driver
// directory with `parameters` as its whole command line; waits for nothing
// and reports nothing.
void LaunchFlipsheet(LPCWSTR parameters);
