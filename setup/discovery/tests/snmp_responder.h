// Many SNMP devices behind one socket, on the host's own sockets: each of
// `addresses` answers the identity broadcast as a device of the second
// enterprise, then its name and description queries from its own address.
#pragma once

#include <string>
#include <vector>

namespace discovery_testing {

// Serves UDP port 161 for ever; writes one byte to `readyFd` once listening.
[[noreturn]] void RunSnmpResponders(const std::vector<std::string>& addresses, const std::string& sysName,
                                    const std::string& sysDescr, int readyFd);

} // namespace discovery_testing
