// Readers of the SNMP answers to the network search's queries. Every offset
// is checked against the bytes actually received; nothing past them is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The sysObjectID values that mark a device the installer offers: the BER
// content octets of the maker's arc (enterprise arc plus one further arc),
// and one complete sysObjectID of a second enterprise.
struct SnmpDeviceIds {
    std::array<std::uint8_t, 9> makerOidPrefix;
    std::array<std::uint8_t, 12> secondOid;
};
const SnmpDeviceIds& DefaultSnmpDeviceIds();

// Identity answer with two-byte (0x82) lengths whose value starts with the
// maker's prefix.
bool CheckSnmpReplyLong(std::span<const std::uint8_t> datagram, const SnmpDeviceIds& ids = DefaultSnmpDeviceIds());
// Identity answer with one-byte lengths whose value is a leading part of
// the second OID (an empty value included).
bool CheckSnmpReplyShort(std::span<const std::uint8_t> datagram, const SnmpDeviceIds& ids = DefaultSnmpDeviceIds());

// The longest model name whose length sets the sysName tail looked at.
constexpr std::size_t kNameTailLimit = 63;
// The tail of a sysName answer: its last `modelChars` bytes (at most 63),
// the whole answer when it is shorter, as text up to its first zero byte.
std::string SnmpNameTail(std::span<const std::uint8_t> datagram, std::size_t modelChars);
// The sysDescr value of a short-form answer: the bytes from offset 40 up to
// the first zero byte or the end of what was received.
std::string SnmpDescription(std::span<const std::uint8_t> datagram);
