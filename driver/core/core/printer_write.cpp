#include "core/printer_write.h"

#include "platform/spooler.h"

BOOL WriteToPrinter(HANDLE hPrinter, const BYTE* data, DWORD count, DWORD* written) {
    DWORD done = 0;
    // The spooler reads the buffer; its declaration has no const.
    BOOL ok = WritePrinter(hPrinter, const_cast<BYTE*>(data), count, &done);
    if (written) {
        *written = done;
    }
    return ok;
}
