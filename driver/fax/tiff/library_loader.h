// Loading a library of the machine by its Windows path and finding its entry
// points by name. Kept to these three calls so that the machine's own
// LoadLibrary/GetProcAddress can take their place unchanged.
#pragma once

#include <string>

#include "platform/win_types.h"

// The printer driver directory of this machine's environment
// ("C:\Windows\System32\spool\drivers\x64").
std::string PrinterDriverDirectory();

// Null on failure with the last error set.
void* LoadDriverLibrary(const std::string& windowsPath);
void* FindLibraryEntry(void* module, const char* name);
void FreeDriverLibrary(void* module);
