// A job's spool file, written through the machine's file calls. None of
// them changes the caller's last error.
#pragma once

#include "platform/win_types.h"

namespace platform::spooler {

// Creates the job's spool file, empty.
DWORD CreateSpoolFile(DWORD jobId);
// Appends `count` bytes; `size` gets the file's size after them.
DWORD AppendToSpoolFile(DWORD jobId, const void* bytes, DWORD count, ULONGLONG& size);
void RemoveSpoolFile(DWORD jobId);

} // namespace platform::spooler
