// Prototypes of the functions PrintProps exports (printprops.map lists their
// names), as the spooler, GDI and the XPS document writer call them.
#pragma once

#include "platform/libraries.h"
#include "platform/printer_interface.h"
#include "plugin/mxdc_properties.h"

extern "C" {

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
HRESULT DllCanUnloadNow();
BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);
LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode);
DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, PVOID pvOutput, PDEVMODEW pDevMode);
BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
BOOL DrvDriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo, LPARAM lParam);
BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
INT DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
HRESULT MxdcGetPDEVAdjustment(HANDLE hPrinter, DWORD cbDevMode, PDEVMODEW pDevMode, DWORD cbPrintTicket,
                              PVOID pPrintTicket, DWORD dwReserved, PrintPropertiesCollection* pProperties);

} // extern "C"
