// The two device-mode hooks of the DriverBackEnd, reached by fixed names:
// each build links its own bodies (the fax ones live beside the core, the
// printer ones in the printer back end).
#pragma once

#include "devdata.h"

// Puts the device mode into range in place; returns TRUE.
BOOL VaildateSetUIData(devmode::PrinterDevmode& dm);
// Page geometry into the record; xDpi, yDpi, orientation, zoom and
// pagesPerSheet are already set.
void CalcPaperSize(DEVDATA& dd, const devmode::PrinterDevmode& dm);
