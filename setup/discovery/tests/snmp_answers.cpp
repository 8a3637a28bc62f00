#include "snmp_answers.h"

#include "setup_discovery/snmp_replies.h"

namespace discovery_testing {
namespace {

std::string Length(std::size_t n, BerLengths form) {
    if (form == BerLengths::TwoBytes || n > 0xFF)
        return {static_cast<char>(0x82), static_cast<char>(n >> 8), static_cast<char>(n)};
    if (n > 0x7F)
        return {static_cast<char>(0x81), static_cast<char>(n)};
    return {static_cast<char>(n)};
}

// Two-byte lengths are those of the constructed elements (sequences, the
// PDU); the simple ones keep theirs short, as such agents write them.
std::string Element(std::uint8_t tag, std::string_view content, BerLengths form) {
    const bool constructed = tag & 0x20;
    return static_cast<char>(tag) + Length(content.size(), constructed ? form : BerLengths::Shortest) +
           std::string(content);
}

} // namespace

std::string SnmpGetResponse(std::uint8_t arc, std::uint8_t valueTag, std::string_view value,
                            BerLengths lengths, std::string_view community) {
    const std::string zero = Element(0x02, std::string(1, '\0'), lengths);
    const std::string oid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, static_cast<char>(arc), 0x00};
    const std::string binding =
        Element(0x30, Element(0x06, oid, lengths) + Element(valueTag, value, lengths), lengths);
    const std::string pdu = Element(0xA2, zero + zero + zero + Element(0x30, binding, lengths), lengths);
    return Element(0x30, zero + Element(0x04, community, lengths) + pdu, lengths);
}

std::string MakerObjectId() {
    const auto& prefix = DefaultSnmpDeviceIds().makerOidPrefix;
    return std::string(prefix.begin(), prefix.end()) + '\x07';
}

std::string SecondObjectId() {
    const auto& second = DefaultSnmpDeviceIds().secondOid;
    return std::string(second.begin(), second.end());
}

} // namespace discovery_testing
