// SNMP answers read as BER: every length in its short or long form, each
// element checked against the one that holds it, the variable bindings
// found by their object identifiers. Nothing past the received bytes is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using SnmpBytes = std::span<const std::uint8_t>;

struct SnmpBinding {
    SnmpBytes oid;         // content octets of the object identifier
    std::uint8_t valueTag; // 0x04 text, 0x06 object identifier, 0x05 none...
    SnmpBytes value;       // content octets of the value
};

// A response as it lies in the received bytes: reading it allocates
// nothing, since a search reads every answer of a crowd.
struct SnmpResponse {
    SnmpBytes community;
    SnmpBytes bindingList; // content of the variable-binding list, every binding in it checked
};

// A GetResponse message (any version); none for anything else.
std::optional<SnmpResponse> ReadSnmpResponse(SnmpBytes datagram);

// The bindings of a response, in order.
std::vector<SnmpBinding> SnmpBindings(const SnmpResponse& response);

// The value of the first binding of `oid` whose value has `valueTag`.
std::optional<SnmpBytes> BoundValue(const SnmpResponse& response, SnmpBytes oid, std::uint8_t valueTag);
