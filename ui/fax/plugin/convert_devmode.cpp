// DrvConvertDevMode: every conversion asked of the fax plug-in gives its own
// fax device mode, the caller's merged in.
#include "cfg_file.h"
#include "fax_export_guard.h"
#include "faxprops_exports.h"
#include "platform/opened_printer.h"
#include "ui_app.h"

namespace {

constexpr LONG kFaxDevmodeBytes = static_cast<LONG>(kFaxDevmodeSize);

BOOL Convert(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG size, DWORD& error) {
    if (size == nullptr) {
        error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    // A null output, or one smaller than the fax device mode, is answered as a size query: the
    // needed byte count goes back in *size.
    if (out == nullptr || *size < kFaxDevmodeBytes) {
        *size = kFaxDevmodeBytes;
        error = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    OpenedPrinter printer(printerName, 0);
    if (!printer) {
        error = ERROR_INVALID_PRINTER_NAME;
        return FALSE;
    }
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer.get();
    header.pszPrinterName = printerName;
    header.pdmIn = in;
    header.pdmOut = out;
    // The check above guarantees the output holds this many bytes.
    header.cbOut = kFaxDevmodeSize;
    // The caller's device mode is merged in and the result written to its output buffer.
    header.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
    CUIApp app;
    CDevmode* devmode = app.GetUIData(printer.get())->GetDevmode();
    // DevmodeOperation signals failure with -1; a missing device mode fails as well.
    BOOL result = devmode != nullptr && devmode->DevmodeOperation(header) != -1 ? TRUE : FALSE;
    // The caller learns how much was written, as the size query would have told it.
    if (result)
        *size = kFaxDevmodeBytes;
    error = ERROR_SUCCESS;
    return result;
}

} // namespace

BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
    // Stays the reported last error when Convert never gets to set it.
    DWORD error = ERROR_INVALID_PARAMETER;
    BOOL result = GuardFaxExport<BOOL>(FALSE, [&]() -> BOOL {
        CfgParseScope oneParse;
        FAX_INFO(u"DrvConvertDevMode mode:%d ------------->", fMode);
        return Convert(pPrinterName, pdmIn, pdmOut, pcbNeeded, error);
    });
    FAX_INFO(u"<------------- DrvConvertDevMode return %d, err:%d\n\n", result, error);
    SetLastError(error);
    return result;
}
