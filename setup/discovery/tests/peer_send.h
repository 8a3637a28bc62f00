// Sending as one of many devices: a test peer holds many addresses and
// answers from the one that was asked. Host sockets, not the platform's.
#pragma once

#include <netinet/in.h>

#include <string>

namespace discovery_testing {

// Sends `bytes` on the IPv4 datagram socket `fd` to `to` from the local
// address `from`.
void SendFrom(int fd, const std::string& bytes, const sockaddr_in& to, in_addr from);

// A datagram socket on UDP `port` of every IPv4 address, telling each
// datagram's destination (IP_PKTINFO), with broadcasts allowed and a large
// receive buffer; -1 when it can't be bound.
int DeviceSocket(unsigned short port);

// Receives one datagram; its size (negative on failure), with its sender
// and the local address it was sent to.
long ReceiveAt(int fd, char* buffer, std::size_t size, sockaddr_in& from, in_addr& to);

} // namespace discovery_testing
