// The ping the search uses to tell whether a link-local device is there.
#pragma once

#include <string_view>

#include "platform/winsock.h"

// One ICMP echo to the address; true when the target's echo reply to it
// came within 1,000 ms. `data` is the caller's Windows Sockets start-up,
// which must be version 2.2.
bool PingAddress(std::u16string_view address, const WSADATA& data);

// The same after starting Windows Sockets 2.2 for it; a start-up failure
// counts as no answer.
bool PingWithOwnStartup(std::u16string_view address);
