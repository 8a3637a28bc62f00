// The machine's "spoolss.dll": what a plug-in may take from it with
// GetProcAddress, forwarded to the spooler.
#include "platform/spooler.h"

extern "C" __attribute__((visibility("default"))) HANDLE RevertToPrinterSelf() {
    return platform::RevertToPrinterSelf();
}

extern "C" __attribute__((visibility("default"))) BOOL ImpersonatePrinterClient(HANDLE hToken) {
    return platform::ImpersonatePrinterClient(hToken);
}
