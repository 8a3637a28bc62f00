// Test hooks of the spooler: failing writes on demand and the record of
// the security-context calls made by code the spooler loads.
#pragma once

#include <vector>

#include "platform/win_types.h"

namespace platform::spooler_testing {

enum class WriteFault {
    Fail,    // FALSE, nothing written, *pcWritten 0, last error ERROR_WRITE_FAULT
    Partial, // FALSE after writing the first half (at least one byte), *pcWritten that count,
             // ERROR_WRITE_FAULT
    Short,   // TRUE, but only the first half (at least one byte) written and reported in *pcWritten
};

// The next `count` WritePrinter calls on the machine, made by any of its
// processes, fail as `mode` says, once `after` calls have gone through; the
// written part of a failed call lands in the spool file. The counts are kept
// in the machine, so a rendering driver in another process uses up the same
// faults.
void FailNextWrites(int count, WriteFault mode, int after = 0);
void ClearWriteFaults();

struct ImpersonationCall {
    bool revert; // RevertToPrinterSelf, else ImpersonatePrinterClient
    HANDLE token;
};
std::vector<ImpersonationCall> ImpersonationLog();
void ClearImpersonationLog();
// True when every RevertToPrinterSelf was followed by ImpersonatePrinterClient
// with its token, and nothing else was.
bool ImpersonationPaired();

} // namespace platform::spooler_testing
