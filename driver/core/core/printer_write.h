// The one place the core writes into the spooler job.
#pragma once

#include "platform/win_types.h"

// One write of `count` bytes into the printer's job; `written` receives what
// the spooler took. FALSE when the write failed.
BOOL WriteToPrinter(HANDLE hPrinter, const BYTE* data, DWORD count, DWORD* written);
