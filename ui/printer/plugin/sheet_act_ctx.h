// The activation context of the plug-in's property pages, made from manifest
// resource 2 of the process-wide language library. Every open sheet holds
// it; the first sheet makes it and the last one to go releases it.
#pragma once

#include "platform/win_types.h"

// A new context from the language library's file; INVALID_HANDLE_VALUE when
// the file or its manifest cannot be had.
HANDLE CreateModuleActCtx();

// The shared context for one more sheet (INVALID_HANDLE_VALUE when none
// could be made; the sheet still counts and still calls Release).
HANDLE AcquireSheetActCtx();
void ReleaseSheetActCtx();
// Releases the context whoever still holds it, and the state (the library's detach).
void FreeSheetActCtx();
// Sheets holding the context (tests).
int SheetActCtxHolders();
