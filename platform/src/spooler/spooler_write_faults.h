// Write faults a test injected into the machine, so that WritePrinter in
// any of its processes (a rendering driver in the print command host too)
// sees them.
#pragma once

#include "machine/machine_db.h"
#include "platform/spooler_testing.h"

namespace platform::spooler {

// Registers the table; call before the transaction that takes a fault.
void EnsureWriteFaultTable();
// Takes one pending fault inside the caller's write transaction; false when none is pending.
bool TakeWriteFault(machine_db::Connection& c, spooler_testing::WriteFault& mode);

} // namespace platform::spooler
