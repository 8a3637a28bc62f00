// The printer-interface host the spooler's property-sheet calls share.
#pragma once

#include <string>

#include "platform/printer_interface.h"

namespace platform::spooler {

// Runs a plug-in's property sheet function (DrvDocumentPropertySheets or
// DrvDevicePropertySheets) as the host: its pages in a modal sheet under
// `title` unless the plug-in gives one. `result` is the plug-in's
// PROPSHEETUI_INFO Result after DESTROY. ERROR_SUCCESS once the sheet was shown.
DWORD RunPropertySheetHost(LONG (*entry)(PPROPSHEETUI_INFO info, LPARAM lParam), LPARAM lParamInit, HWND parent,
                           const std::u16string& title, ULONG_PTR& result);

} // namespace platform::spooler
