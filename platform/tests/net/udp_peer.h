// A device on the far side of a link, written on the host's own sockets
// (not the platform's), so the tests see our sockets from outside.
#pragma once

namespace net_testing {

// Answers every datagram on UDP `port` with "pong:" and the datagram, to its
// sender, for ever. With `group6` (IPv6 text) it first joins that multicast
// group on every interface. Writes one byte to `readyFd` once listening.
[[noreturn]] void RunUdpPeer(int port, const char* group6, int readyFd);

} // namespace net_testing
