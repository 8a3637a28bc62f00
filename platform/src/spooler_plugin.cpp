// Placeholder until the library loader is on main.
#include "spooler_plugin.h"

namespace platform::spooler::plugin {

bool DriverDefaultDevMode(const std::u16string&, std::vector<BYTE>&) { return false; }
bool PrinterEvent(const std::u16string&, INT) { return false; }
void UpgradePrinters(const std::u16string&, const std::u16string&) {}
bool QueryPrint(HANDLE, const std::vector<BYTE>&, std::u16string&) { return true; }

} // namespace platform::spooler::plugin
