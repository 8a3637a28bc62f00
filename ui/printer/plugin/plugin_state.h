// Process-wide state of the loaded plug-in beyond the settings model's: the
// global language library that the job check (and later the property sheets)
// load on first use and keep until the process detaches.
#pragma once

#include "platform/win_types.h"

// The global language library, loaded on first use; null when it cannot be.
HMODULE GlobalLanguageLibrary();
// Frees it (process detach, tests).
void FreeGlobalLanguageLibrary();

// Hooks the plug-in layer gives the settings model (the custom paper store's
// lookup). Done at process attach; tests that link the plug-in's code call it.
void InstallPluginSeams();
