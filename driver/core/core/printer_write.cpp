#include "core/printer_write.h"

#include "platform/spooler.h"

// The job's bytes go to the spooler through the printer handle GDI gave the
// device record.
BOOL WriteToPrinter(HANDLE hPrinter, const BYTE* data, DWORD count, DWORD* written) {
    DWORD done = 0;
    const BOOL ok = WritePrinter(hPrinter, const_cast<BYTE*>(data), count, &done);
    if (written) {
        *written = done;
    }
    return ok;
}
