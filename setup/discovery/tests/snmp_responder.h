// Many SNMP devices behind one socket, on the host's own sockets: each of
// `addresses` answers the identity broadcast as a device of the second
// enterprise, then its name and description queries from its own address.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace discovery_testing {

// What a device sends before its answer to the identity broadcast.
enum class Preamble {
    None,
    Junk,        // bytes that are no SNMP
    OtherAgent,  // another agent on the same address answering as another enterprise's device
};

struct ScriptedDevice {
    ScriptedDevice(std::string address, int copies = 1, bool junkDescription = false)
        : address(std::move(address)), copies(copies), junkDescription(junkDescription) {}
    std::string address;
    int copies;           // how many times it sends each answer
    bool junkDescription; // answers the description query with bytes that are no SNMP
    int answerDelayMs = 0;        // how long it takes to answer a name or description query
    std::string sysName;          // its own name; empty: the one all devices share
    std::string sysDescr;         // its own description; empty: the one all devices share
    Preamble preamble = Preamble::None;
    int floodDatagrams = 0; // after the identity answer, this many junk datagrams, one a millisecond
};

// Serves UDP port 161 for ever as `devices`; writes one byte to `readyFd`
// once listening. A device asked directly answers at once, as a machine of
// its own would, while the broadcast's answers go out one device at a time. With `requestLog`, every request is noted there as a
// line "<x of 1.3.6.1.2.1.1.x.0> <address asked>". `broadcastPerSecond`
// paces the broadcast's answers at that many datagrams a second, as many
// devices on a network send them (0: as fast as this process can).
[[noreturn]] void RunSnmpDevices(const std::vector<ScriptedDevice>& devices, const std::string& sysName,
                                 const std::string& sysDescr, int readyFd, const std::string& requestLog = "",
                                 int broadcastPerSecond = 0);

// Every device answering each request once.
[[noreturn]] void RunSnmpResponders(const std::vector<std::string>& addresses, const std::string& sysName,
                                    const std::string& sysDescr, int readyFd);

} // namespace discovery_testing
