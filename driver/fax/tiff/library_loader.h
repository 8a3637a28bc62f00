// Loading a library of the machine by its Windows path and finding its entry
// points by name, through the machine's LoadLibraryW, GetProcAddress and
// FreeLibrary.
#pragma once

#include <string>

#include "platform/win_types.h"

// The spooler's printer driver directory of this machine's environment
// ("C:\Windows\System32\spool\drivers\x64"); empty when the spooler cannot
// name it.
std::string PrinterDriverDirectory();

// Null on failure with the last error set.
void* LoadDriverLibrary(const std::string& windowsPath);
void* FindLibraryEntry(void* module, const char* name);
void FreeDriverLibrary(void* module);
