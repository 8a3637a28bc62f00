// What the search asks of the machine's own network set-up.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/winsock.h"

constexpr int kMaxLocalAddresses = 8;
constexpr std::size_t kAddressSlotChars = 16;
using LocalAddressSlots = WCHAR[kMaxLocalAddresses][kAddressSlotChars];

// The machine's IPv4 addresses in the order of its sorted address table,
// at most 8, "127.0.0.1" left out; the number of slots filled, 0 when the
// table can't be read.
int GetLocalIPv4Addresses(LocalAddressSlots& slots);

// True when the machine's first adapter has IPv4 switched off.
bool IsIPv6Only();

struct AddrInfoRelease {
    void operator()(addrinfo* info) const { freeaddrinfo(info); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoRelease>;

// The first IPv4 address information of a host name or dotted address
// (service "0"; the wildcard address, passive, for an empty host); none
// when the look-up fails. Windows Sockets must be started.
AddrInfoPtr ResolveIPv4(std::string_view host);

// The first address of the machine's own host name as dotted text; empty
// when the look-up fails.
std::u16string MachineAddress();

// A sender's address as dotted text.
std::u16string DottedAddress(const sockaddr_in& address);
