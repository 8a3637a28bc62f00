#include "core/printer_write.h"

#include "platform/win_errors.h"

// The machine's spooler (WritePrinter) has not joined the platform yet: until
// it does, no byte reaches a job and the write says so.
BOOL WriteToPrinter(HANDLE, const BYTE*, DWORD, DWORD* written) {
    if (written) {
        *written = 0;
    }
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}
