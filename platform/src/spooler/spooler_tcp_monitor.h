// The standard TCP/IP port monitor's answer to one Xcv command. `port` is
// the port of an ",XcvPort" handle, empty for the monitor's own handle.
// Returns the command's status; `needed` gets the output size it wants.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform::spooler {

DWORD TcpMonitorXcv(const std::u16string& port, const std::u16string& command, PBYTE input, DWORD inputSize,
                    PBYTE output, DWORD outputSize, DWORD& needed);

} // namespace platform::spooler
