// The port monitors' configuration records, written field by field.
#include <algorithm>
#include <span>

#include "platform/bytes.h"
#include "platform/xcv.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/system_checks.h"

namespace {

using namespace xcv_layout;

// A text in a field of `units` 16-bit units, cut so that it stays terminated.
void PutText(std::span<BYTE> record, std::size_t offset, std::size_t units, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size() && i + 1 < units; ++i)
        platform::PutU16LE(record, offset + 2 * i, text[i]);
}

std::u16string Cut(std::u16string_view text, std::size_t chars) {
    return std::u16string(text.substr(0, std::min(text.size(), chars)));
}

bool IsIPv6(std::u16string_view text) {
    std::u16string terminated(text);
    return IsIPv6Address(terminated.c_str()) == 1;
}

namespace ipp {
constexpr std::size_t kPortName = 0, kPortNameUnits = 64;
constexpr std::size_t kVersion = 128, kSize = 132;
constexpr std::size_t kHost = 136, kHostUnits = 128;
constexpr std::size_t kIPv6 = 392;
} // namespace ipp

} // namespace

std::vector<BYTE> PortRecord::Bytes() const {
    std::vector<BYTE> bytes(kPortDataSize, 0);
    std::span<BYTE> r(bytes);
    PutText(r, kPortName, MAX_PORTNAME_LEN, portName);
    platform::PutU32LE(r, kVersion, 1);
    platform::PutU32LE(r, kProtocol, PROTOCOL_RAWTCP_TYPE);
    platform::PutU32LE(r, kSize, static_cast<std::uint32_t>(kPortDataSize));
    PutText(r, kHostAddress, MAX_NETWORKNAME_LEN, hostAddress);
    PutText(r, kSnmpCommunity, MAX_SNMP_COMMUNITY_STR_LEN, snmpCommunity);
    PutText(r, kIpAddress, MAX_IPADDR_STR_LEN, ipAddress);
    platform::PutU32LE(r, kPortNumber, kRawPrinterPort);
    platform::PutU32LE(r, kSnmpEnabled, snmpEnabled);
    platform::PutU32LE(r, kSnmpDevIndex, snmpDevIndex);
    return bytes;
}

PortRecord MakePortRecord(std::u16string_view address, bool snmpOffForIPv6) {
    PortRecord record;
    record.hostAddress = Cut(address, MAX_NETWORKNAME_LEN - 1);
    record.ipAddress = Cut(address, MAX_IPADDR_STR_LEN - 1);
    // The whole address decides: the 15 characters of the IP-address field
    // can cut an IPv6 address into something that no longer reads as one.
    if (snmpOffForIPv6 && IsIPv6(address))
        return record;
    record.snmpCommunity = u"public";
    record.snmpEnabled = 1;
    record.snmpDevIndex = 1;
    return record;
}

std::vector<BYTE> DeletePortRecord(std::u16string_view portName) {
    std::vector<BYTE> bytes(kDeletePortDataSize, 0);
    std::span<BYTE> r(bytes);
    PutText(r, kDeletePortName, MAX_PORTNAME_LEN, portName);
    platform::PutU32LE(r, kDeleteVersion, 1);
    return bytes;
}

std::vector<BYTE> IppPortConfigEx::Bytes() const {
    std::vector<BYTE> bytes(kIppPortConfigExSize, 0);
    std::span<BYTE> r(bytes);
    PutText(r, ipp::kPortName, ipp::kPortNameUnits, portName);
    platform::PutU32LE(r, ipp::kVersion, 1);
    platform::PutU32LE(r, ipp::kSize, static_cast<std::uint32_t>(kIppPortConfigExSize));
    PutText(r, ipp::kHost, ipp::kHostUnits, host);
    platform::PutU32LE(r, ipp::kIPv6, ipv6);
    return bytes;
}
