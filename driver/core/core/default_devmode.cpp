/*
 * Reads the queue's default device mode in two sized steps, first the printer's name from level 2
 * and then the mode itself, and returns an empty vector on any failure.
 */
#include "core/default_devmode.h"

#include "platform/printer_interface.h"
#include "platform/records.h"
#include "platform/spooler.h"
#include "trace/driver_trace.h"

std::vector<std::uint8_t> ReadDefaultDevmode(HANDLE hPrinter) {
    if (!hPrinter) {
        return {};
    }
    DWORD needed = 0;
    // With no buffer this call only fills needed; its result is not checked, and the size test
    // below decides.
    GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) {
        return {};
    }
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(hPrinter, 2, info.data(), needed, &needed)) {
        return {};
    }
    LPWSTR name = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName;
    const LONG size = DocumentPropertiesW(nullptr, hPrinter, name, nullptr, nullptr, 0);
    // A zero mode asks for the full size; anything smaller than DEVMODEW, including a negative
    // error, ends here.
    if (size < static_cast<LONG>(sizeof(DEVMODEW))) {
        return {};
    }
    std::vector<std::uint8_t> devmode(static_cast<std::size_t>(size));
    if (DocumentPropertiesW(nullptr, hPrinter, name, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                            DM_OUT_BUFFER) < 0) {
        return {};
    }
    QV_TRACE(0, "  Get  pdm OK  ");
    // Only what the record declares of itself is taken later on.
    return devmode;
}
