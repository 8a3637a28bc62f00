// A device mode handed in by an application, GDI or the spooler, converted to
// the current form (220 public bytes and the 4,844-byte private part) field
// by field. Every road a device mode takes (the rendering drivers' intake,
// the plug-in's merge, the fax plug-in's job check) reads it through this one
// conversion, so an older or smaller record means the same on every road.
#pragma once

#include "devmode/printer_devmode.h"

// Each public field that the caller's dmSize covers (and its buffer holds)
// is taken with its dmFields bit; fields it lacks stay zero and lose their
// bit. The header becomes the current form's: dmSpecVersion 0x401, dmSize
// 220, dmDriverExtra 4,844 (dmDeviceName and dmDriverVersion are the
// caller's). The private part is the caller's when it is ours (4,844 bytes
// right behind its public part, beginning "PRIV"), else `defaultPrivate`.
// A record too short to hold dmSize and dmDriverExtra gives nothing.
struct DevmodeIntake {
    devmode::PrinterDevmode dm;
    bool taken = false;        // the caller's record was read
    bool privateTaken = false; // its private part is ours and was taken
};
DevmodeIntake TakeDevmode(devmode::ConstBytes caller, devmode::ConstBytes defaultPrivate);
