// A working copy of a device mode handed in by GDI or the spooler, as the
// rendering drivers take it; the fax plug-in takes a job's device mode the
// same way, so both read the same fields.
#pragma once

#include "devmode/printer_devmode.h"

// At most dmSize + dmDriverExtra bytes of `caller` are taken (never more
// than `caller` holds, never more than 5,064); the rest is zero. `fullSize`
// tells whether the caller's record covered the whole layout.
struct DevmodeIntake {
    devmode::PrinterDevmode dm;
    bool fullSize = false;
};
DevmodeIntake TakeDevmode(devmode::ConstBytes caller);
