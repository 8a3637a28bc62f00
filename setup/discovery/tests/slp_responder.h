// A printer answering SLP attribute requests, on the host's own sockets so
// the search is seen from outside. Lives in a test's peer namespace.
#pragma once

#include <string>
#include <vector>

namespace discovery_testing {

// Answers every datagram on UDP port 427 with `answers`, in order, for ever:
// over IPv4 (broadcasts included) or, with `ipv6`, over IPv6 after joining
// ff02::116 on every interface. Writes one byte to `readyFd` once
// listening. With `repeatMs`, after the first request it sends the answers
// again and again to that requester, `repeatMs` apart: a peer that never
// falls silent.
[[noreturn]] void RunSlpResponder(const std::vector<std::string>& answers, bool ipv6, int readyFd,
                                  int repeatMs = 0);
[[noreturn]] inline void RunSlpResponder(const std::string& answer, bool ipv6, int readyFd, int repeatMs = 0) {
    RunSlpResponder(std::vector<std::string>{answer}, ipv6, readyFd, repeatMs);
}

// Many printers on IPv4, each answering every request with its answers, in
// order, from its own address; with `datagramsPerSecond`, the crowd's
// answers go out at that pace, else as fast as they can.
struct SlpPrinter {
    std::string address;
    std::vector<std::string> answers;
};
[[noreturn]] void RunSlpPrinters(const std::vector<SlpPrinter>& printers, int readyFd, int datagramsPerSecond = 0);

// An attribute reply carrying the device's model, printer name and address.
std::string SlpAttributeReply(const std::string& model, const std::string& printerName, const std::string& address);

} // namespace discovery_testing
