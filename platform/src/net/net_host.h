// The host's side of the network family: its interfaces and addresses in a
// form of our own, so that the sources holding the host's socket records
// never meet the Windows records of the same names (winsock.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform::net {

// An IPv4 address (in the first four bytes) or an IPv6 address, in network order.
struct IpAddress {
    int family = 4; // 4 or 6
    std::array<BYTE, 16> bytes{};
    DWORD scope = 0; // IPv6 zone (interface index)

    std::size_t Size() const { return family == 4 ? 4 : 16; }
    bool operator==(const IpAddress& other) const = default;
};

// Numeric text of either family; false for anything else.
bool ParseIpAddress(std::string_view text, IpAddress& address);
std::string FormatIpAddress(const IpAddress& address);
// IPv4 text in any of the classic forms ("a.b.c.d", "a.b.c", "a.b", "a";
// parts decimal, octal or hex), as inet_addr reads it.
bool ParseClassicIpv4(const char* text, IpAddress& address);

struct HostInterfaceAddress {
    IpAddress address;
    unsigned prefixLength = 0;
};

struct HostInterface {
    std::string name;
    unsigned index = 0;
    bool loopback = false;
    bool wireless = false;
    bool ethernet = false;
    bool up = false;
    bool ipv6Enabled = false;
    std::vector<BYTE> hardwareAddress;
    std::vector<HostInterfaceAddress> addresses;
};

// The host's interfaces (of this process's network namespace), by index.
// Without the IPv6 switches (a read per interface), ipv6Enabled stays false.
std::vector<HostInterface> HostInterfaces(bool withIpv6Switches = true);

} // namespace platform::net
