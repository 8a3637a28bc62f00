// Test hooks of application-side GDI: what the engine reports for a printer
// device context's device, as the spooler would set it when its job goes away.
#pragma once

#include "platform/win_types.h"

namespace platform::gdi_testing {

// EngCheckAbort for the surfaces of the printer DC's current device; false
// when `dc` is not a printer DC.
bool SetPrinterDcAbort(HDC dc, bool aborted);

} // namespace platform::gdi_testing
