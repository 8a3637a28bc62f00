// The ping the search uses to tell whether a link-local device is there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/winsock.h"
#include "setup_discovery/search_limits.h"

// One ICMP echo to each address, all sent at once from one socket; which
// of them sent their echo reply within 1,000 ms, in their order. The wait
// ends sooner at the limits' ceiling, and at once when they stop it. `data`
// is the caller's Windows Sockets start-up, which must be version 2.2.
std::vector<bool> PingAddresses(const std::vector<std::u16string>& addresses, const WSADATA& data,
                                const SearchLimits& limits = {});
// The same for one address.
bool PingAddress(std::u16string_view address, const WSADATA& data);

// The same after starting Windows Sockets 2.2 for it; a start-up failure
// counts as no answer.
std::vector<bool> PingWithOwnStartup(const std::vector<std::u16string>& addresses, const SearchLimits& limits = {});
