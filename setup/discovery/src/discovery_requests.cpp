#include "setup_discovery/discovery_requests.h"

#include <vector>

#include "platform/bytes.h"

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> ToArray(const std::vector<std::uint8_t>& bytes) {
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N && i < bytes.size(); ++i)
        out[i] = bytes[i];
    return out;
}

// BER: a tag, a one-byte length and a small integer value.
void SmallInteger(platform::ByteWriter& w, std::uint8_t value) {
    w.u8(0x02);
    w.u8(0x01);
    w.u8(value);
}

} // namespace

std::array<std::uint8_t, kSnmpRequestBytes> BuildSnmpGetRequest(SnmpQuery query) {
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u8(0x30); // message
    w.u8(kSnmpRequestBytes - 2);
    SmallInteger(w, 0); // version 1
    w.u8(0x04);
    w.u8(6);
    w.ascii("public");
    w.u8(0xA0); // GetRequest PDU
    w.u8(0x19);
    SmallInteger(w, 0); // request id
    SmallInteger(w, 0); // error status
    SmallInteger(w, 0); // error index
    w.u8(0x30);         // binding list
    w.u8(0x0E);
    w.u8(0x30); // one binding
    w.u8(0x0C);
    w.u8(0x06); // 1.3.6.1.2.1.1.x.0
    w.u8(0x08);
    w.bytes(std::array<std::uint8_t, 6>{0x2B, 0x06, 0x01, 0x02, 0x01, 0x01});
    w.u8(static_cast<std::uint8_t>(query));
    w.u8(0x00);
    w.u8(0x05); // NULL value
    w.u8(0x00);
    return ToArray<kSnmpRequestBytes>(bytes);
}

std::array<std::uint8_t, kSlpRequestBytes> BuildSlpAttrRequest() {
    constexpr std::string_view kLanguage = "en";
    constexpr std::string_view kServiceType = "service:printer:raw-tcp";
    constexpr std::string_view kScope = "DEFAULT";
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u8(2);                        // version
    w.u8(6);                        // AttrRqst
    w.u8(0);                        // 24-bit length
    w.u16be(kSlpRequestBytes);
    w.u16be(0x2000);                // request multicast
    w.zeros(3);                     // next extension offset
    w.u16be(0x31CC);                // transaction id
    w.u16be(kLanguage.size());
    w.ascii(kLanguage);
    w.u16be(0);                     // previous-responder list
    w.u16be(kServiceType.size());
    w.ascii(kServiceType);
    w.u16be(kScope.size());
    w.ascii(kScope);
    w.u16be(0);                     // tag list: all attributes
    w.u16be(0);                     // SLP SPI
    return ToArray<kSlpRequestBytes>(bytes);
}

std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (i < bytes.size())
        sum += static_cast<std::uint32_t>(bytes[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::array<std::uint8_t, kIcmpEchoBytes> BuildIcmpEchoRequest(std::uint16_t identifier, std::uint16_t sequence) {
    std::vector<std::uint8_t> bytes;
    platform::ByteWriter w(bytes);
    w.u8(8); // echo request
    w.u8(0);
    w.u16be(0); // checksum, filled in below
    w.u16be(identifier);
    w.u16be(sequence);
    bytes.insert(bytes.end(), kIcmpEchoBytes - 8, 0x45);
    const std::uint16_t checksum = InternetChecksum(bytes);
    bytes[2] = static_cast<std::uint8_t>(checksum >> 8);
    bytes[3] = static_cast<std::uint8_t>(checksum);
    return ToArray<kIcmpEchoBytes>(bytes);
}
