// Readers of the SNMP answers to the network search's queries. Answers are
// read as BER (snmp_message.h) and looked at by the values they bind to the
// objects asked for, whatever form their lengths take.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// A GetResponse of community "public" binding sysObjectID.0 to an object
// identifier that starts with the maker's prefix.
bool CheckSnmpReplyLong(std::span<const std::uint8_t> datagram, const SnmpDeviceIds& ids = DefaultSnmpDeviceIds());
// The same, the identifier a leading part of the second OID (an empty one
// included).
bool CheckSnmpReplyShort(std::span<const std::uint8_t> datagram, const SnmpDeviceIds& ids = DefaultSnmpDeviceIds());
// Either of the two, the answer read once: a search reads every one of a crowd.
bool IsSnmpIdentityReply(std::span<const std::uint8_t> datagram, const SnmpDeviceIds& ids = DefaultSnmpDeviceIds());

// The longest model name whose length sets the sysName tail looked at.
constexpr std::size_t kNameTailLimit = 63;
// The tail of the sysName.0 text of an answer: its last `modelChars` bytes
// (at most 63), the whole name when it is shorter, as text up to its first
// zero byte; none when the answer binds no text to sysName.0.
std::optional<std::string> SnmpNameTail(std::span<const std::uint8_t> datagram, std::size_t modelChars);
// The sysDescr.0 text of an answer up to its first zero byte; none when
// the answer binds no text to sysDescr.0.
std::optional<std::string> SnmpDescription(std::span<const std::uint8_t> datagram);
