// The application's calls that reach a queue's plug-in: device-mode
// queries, device capabilities and GDI's document events.
#include "platform/printer_interface.h"
#include "spooler_internal.h"
#include "spooler_plugin.h"
#include "spooler_property_sheets.h"

using namespace platform;
using namespace platform::spooler;

// Asks the queue's plug-in, through its DrvDocumentPropertySheets export with no sheet, first for
// its device mode size, then acts on fMode. With fMode 0 the size is the answer. Otherwise the
// answer is IDOK or IDCANCEL after a prompt, or else the plug-in's own result.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                         PDEVMODEW pDevModeInput, DWORD fMode) {
    LONG result = -1;
    DWORD rc = Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS)
            return rc;
        auto sheets =
            plugin::ExportAs<PFN_DrvDocumentPropertySheets>(handle->name, "DrvDocumentPropertySheets");
        if (!sheets)
            return ERROR_PROC_NOT_FOUND;
        // The header points into name, so name has to outlive both plug-in calls.
        std::u16string name = pDeviceName ? FromWide(pDeviceName) : handle->name;
        // First the size of the driver's device mode, as Windows asks it.
        DOCUMENTPROPERTYHEADER header{};
        header.cbSize = sizeof header;
        header.hPrinter = hPrinter;
        header.pszPrinterName = name.data();
        LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
        // A zero fMode is only a size query. A size of zero or below fails with
        // ERROR_INVALID_PARAMETER.
        if (fMode == 0 || size <= 0) {
            result = size;
            return size > 0 ? ERROR_SUCCESS : static_cast<DWORD>(ERROR_INVALID_PARAMETER);
        }
        if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput)
            return ERROR_INVALID_PARAMETER;
        // The header is rebuilt from zero so nothing from the size query carries over. cbOut
        // passes the size the plug-in reported as the output space.
        header = DOCUMENTPROPERTYHEADER{};
        header.cbSize = sizeof header;
        header.hPrinter = hPrinter;
        header.pszPrinterName = name.data();
        header.pdmIn = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
        header.pdmOut = pDevModeOutput;
        header.cbOut = static_cast<DWORD>(size);
        header.fMode = fMode;
        if (fMode & DM_PROMPT) {
            ULONG_PTR answer = CPSUI_CANCEL;
            DWORD rc = RunPropertySheetHost(sheets, reinterpret_cast<LPARAM>(&header), hWnd, name, answer);
            // Only CPSUI_OK maps to IDOK; any other answer, including the CPSUI_CANCEL it starts
            // as, maps to IDCANCEL, and a failed host gives -1.
            result = rc == ERROR_SUCCESS ? (answer == CPSUI_OK ? IDOK : IDCANCEL) : -1;
            return rc;
        }
        result = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
        return result < 0 ? static_cast<DWORD>(ERROR_INVALID_PARAMETER) : static_cast<DWORD>(ERROR_SUCCESS);
    });
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        // A negative result from the plug-in is kept and anything else becomes -1, so a failed
        // size query that returned 0 gives -1.
        return result < 0 ? result : -1;
    }
    return result;
}

// The device is opened by name for the length of the call and closed on both outcomes once it has
// opened. The second parameter is unused.
int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                        const DEVMODEW* pDevMode) {
    int result = -1;
    DWORD rc = Guard([&]() -> DWORD {
        HANDLE printer = nullptr;
        if (!OpenPrinterW(pDevice, &printer, nullptr))
            return GetLastError();
        auto handle = LookupPrinterHandle(printer);
        auto caps = plugin::ExportAs<PFN_DrvDeviceCapabilities>(handle->name, "DrvDeviceCapabilities");
        DWORD rc = ERROR_PROC_NOT_FOUND;
        if (caps) {
            std::u16string name = FromWide(pDevice);
            // The export's result goes back as is, and the last error is left unset.
            result = static_cast<int>(
                caps(printer, name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
            rc = ERROR_SUCCESS;
        }
        ClosePrinter(printer);
        return rc;
    });
    if (rc != ERROR_SUCCESS)
        SetLastError(rc);
    return result;
}

INT DocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    // Stays DOCUMENTEVENT_UNSUPPORTED, still as a success, when the plug-in has no
    // DrvDocumentEvent export. Only a bad queue handle gives DOCUMENTEVENT_FAILURE.
    INT result = DOCUMENTEVENT_UNSUPPORTED;
    DWORD rc = Guard([&]() -> DWORD {
        std::shared_ptr<PrinterHandle> handle;
        if (DWORD rc = QueueHandle(hPrinter, handle); rc != ERROR_SUCCESS) {
            result = DOCUMENTEVENT_FAILURE;
            return rc;
        }
        auto call = plugin::ExportAs<PFN_DrvDocumentEvent>(handle->name, "DrvDocumentEvent");
        if (call)
            result = call(hPrinter, hdc, iEsc, cbIn, pvIn, cbOut, pvOut);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        SetLastError(rc);
    return result;
}
