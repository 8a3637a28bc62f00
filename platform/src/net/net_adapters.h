// The adapters the machine reports, ready for the IP configuration calls
// and the name look-ups: addresses parsed and every index set.
#pragma once

#include <vector>

#include "net/net_host.h"
#include "platform/ip_helper.h"

namespace platform::net {

struct Adapter {
    NetworkAdapter info; // info.index is set; info.addresses as given
    std::vector<HostInterfaceAddress> addresses;
    bool loopback = false;
    bool up = true;
};

// Non-loopback adapters first in their order, loopback last. Callers that
// look at IPv4 alone leave out the host's IPv6 switches (info.ipv6Enabled
// is then false for the host's adapters).
std::vector<Adapter> ReportedAdapters(bool withIpv6Switches = true);

// The machine's own IPv4 addresses besides loopback, in adapter order.
std::vector<IpAddress> OwnIpv4Addresses();

} // namespace platform::net
