// A job's spool file, written through the machine's file calls. None of
// them changes the caller's last error.
#pragma once

#include "platform/win_types.h"

namespace platform::spooler {

// Creates the job's spool file, empty.
DWORD CreateSpoolFile(DWORD jobId);
// Appends `count` bytes. `written` gets how many reached the file and `size`
// the file's size after them, also when the write fails part way (a full
// disk); `size` is left alone when the file cannot be looked at.
DWORD AppendToSpoolFile(DWORD jobId, const void* bytes, DWORD count, DWORD& written, ULONGLONG& size);
void RemoveSpoolFile(DWORD jobId);

} // namespace platform::spooler
