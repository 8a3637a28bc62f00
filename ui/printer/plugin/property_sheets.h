// The property sheets of the plug-in: the document sheet (Basic, Paper,
// Layout and Watermark pages, each when the language library has its
// template) and the device sheet (the Device page), built through the common
// property-sheet protocol, and the callback of each sheet's first page.
#pragma once

#include "platform/printer_interface.h"
#include "platform/property_sheets.h"

LONG DocumentPropertySheet(PPROPSHEETUI_INFO info, LPARAM lParam);
LONG DevicePropertySheet(PPROPSHEETUI_INFO info, LPARAM lParam);

// The first page's callback: its release commits changed settings once more.
UINT PageCallback(HWND window, UINT message, LPPROPSHEETPAGEW page);

// The CPSUI icon the sheets' headers name.
inline constexpr ULONG_PTR kSheetIconId = 64082;
