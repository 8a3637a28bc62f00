// The ping's answer check: a raw ICMP socket delivers every ICMP packet
// with its IP header, our own request on loopback and other programs'
// replies included, so only our echo reply from the target counts.
#pragma once

#include <cstdint>
#include <span>

// True for an IPv4 packet from `target` (address in network order as four
// bytes, a.b.c.d -> 0xaabbccdd) carrying an ICMP echo reply (type 0, code 0)
// with our identifier and sequence number, every length checked against
// the bytes received.
bool IsOurEchoReply(std::span<const std::uint8_t> packet, std::uint32_t target, std::uint16_t identifier,
                    std::uint16_t sequence);
