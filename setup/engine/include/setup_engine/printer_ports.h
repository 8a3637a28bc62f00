// Queue names and network ports: a queue name no local queue uses yet, the
// next name of a standard TCP/IP port, and raw TCP ports on port 9100 made
// through the package's own port monitor or the standard TCP/IP monitor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

constexpr DWORD kRawPrinterPort = 9100;
constexpr std::size_t kIppPortConfigExSize = 424;
// The output buffer the standard monitor's commands get.
constexpr DWORD kXcvOutputBytes = 100;

// The standard TCP/IP monitor's PORT_DATA_1 (964 bytes) as the installer
// fills it; the texts are cut to their fields when written.
struct PortRecord {
    std::u16string portName;    // 63 characters
    std::u16string hostAddress; // 48 characters
    std::u16string ipAddress;   // 15 characters
    std::u16string snmpCommunity;
    DWORD snmpEnabled = 0;
    DWORD snmpDevIndex = 0;

    std::vector<BYTE> Bytes() const;
};

// For a printer address: SNMP with "public" unless `snmpOffForIPv6` and the
// address is an IPv6 address.
PortRecord MakePortRecord(std::u16string_view address, bool snmpOffForIPv6);
// DELETE_PORT_DATA_1 (236 bytes): the port name and version 1.
std::vector<BYTE> DeletePortRecord(std::u16string_view portName);

// The 424-byte record the package's own monitor takes with "SetConfigExData".
struct IppPortConfigEx {
    std::u16string portName; // 63 characters
    std::u16string host;     // 127 characters
    DWORD ipv6 = 0;

    std::vector<BYTE> Bytes() const;
};

// The base name, a blank and a four-digit counter, after the counter was
// raised past the numbers that local queues named like the base carry.
std::u16string GetUniquePrinterName(std::u16string_view baseName, int& counter);
// The base name and the next three-digit number of the standard TCP/IP
// monitor's ports; empty when the ports cannot be listed or there are more
// than 256 of them (then after the message "Find Net Port Error").
std::u16string GetNextTcpPortName(std::u16string_view baseName);

// Installs the own monitor when needed and makes a port for `address`
// through it; `portName` receives the port's name (the base name when none
// was made). False when the monitor cannot be added or refuses the port.
bool CreateMonitorIppPort(std::u16string_view address, std::u16string_view monitorName,
                          std::u16string_view monitorLibrary, std::u16string& portName);
// Adds the first free candidate "<record's name>_<n>" through the monitor
// and configures it; true when the monitor answered with an error.
bool AddPortThroughMonitor(std::u16string_view accessName, PortRecord& record, IppPortConfigEx* configEx);
// Makes the port through the standard TCP/IP monitor; `portName` as above.
void CreateStandardTcpPort(std::u16string_view address, std::u16string& portName);
