// The fixed datagrams the network search sends: SNMPv1 GetRequests, the
// SLPv2 attribute request and the ICMP echo request used as a ping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kSnmpRequestBytes = 40;
constexpr std::size_t kSlpRequestBytes = 56;
constexpr std::size_t kIcmpEchoBytes = 40;

// The object asked for; the value is the last arc but one of its OID
// 1.3.6.1.2.1.1.x.0.
enum class SnmpQuery : std::uint8_t {
    Description = 1, // sysDescr.0
    Identity = 2,    // sysObjectID.0, broadcast
    Name = 5,        // sysName.0
};

// GetRequest, community "public", request id 0, one NULL-valued binding.
std::array<std::uint8_t, kSnmpRequestBytes> BuildSnmpGetRequest(SnmpQuery query);

// AttrRqst for all attributes of "service:printer:raw-tcp" in scope
// "DEFAULT", language "en", multicast flag set.
std::array<std::uint8_t, kSlpRequestBytes> BuildSlpAttrRequest();

// Internet checksum (RFC 1071) of the bytes, ready to be stored big-endian.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

// Echo request type 8 with our identifier and sequence number and 32 bytes
// of 0x45, checksum filled in.
std::array<std::uint8_t, kIcmpEchoBytes> BuildIcmpEchoRequest(std::uint16_t identifier, std::uint16_t sequence);
