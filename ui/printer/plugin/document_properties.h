// DrvDocumentPropertySheets without sheet info: the application's device-mode
// query (fMode 0: the size; DM_IN_BUFFER / DM_OUT_BUFFER: merge and copy out).
#pragma once

#include "platform/printer_interface.h"

// The device mode's size, 1 after a copy, -1 when no context can be made.
LONG QueryDevmode(DOCUMENTPROPERTYHEADER* header);
