// The spooler's registry keys, where Windows keeps them, read and written
// through the registry family's key object.
#pragma once

#include <string>

#include "registry/reg_key.h"

namespace platform::spooler {

inline constexpr const char16_t* kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr const char16_t* kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr const char16_t* kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr const char16_t* kEnvironmentsKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments";
inline constexpr const char16_t* kLocalPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
inline constexpr const char16_t* kPrinterDataKey = u"PrinterDriverData";

using platform::JoinKey;
using platform::RegKey;
using platform::RegValueList;

} // namespace platform::spooler
