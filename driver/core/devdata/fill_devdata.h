// Device data intake: the device mode into the device record.
#pragma once

#include "devdata.h"

struct PDEV;

// A working copy of a device mode handed in by GDI or the spooler. At most
// dmSize + dmDriverExtra bytes of `caller` are taken (never more than
// `caller` holds, never more than 5,064); the rest is zero. `fullSize` tells
// whether the caller's record covered the whole layout.
struct DevmodeIntake {
    devmode::PrinterDevmode dm;
    bool fullSize = false;
};
DevmodeIntake TakeDevmode(devmode::ConstBytes caller);

// Fills the record from the device mode (the job's, or the printer's default
// when the job has none). The back end's VaildateSetUIData always runs on a
// full-size local copy, so neither a short nor a default device mode can give
// the record a zero zoom or resolution. Returns TRUE.
BOOL FillDevData(PDEV* pdev, devmode::ConstBytes devmode);
