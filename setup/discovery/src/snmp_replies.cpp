#include "setup_discovery/snmp_replies.h"

#include <algorithm>

namespace {

constexpr std::array<std::uint8_t, 8> kSysObjectIdOid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};
constexpr std::string_view kCommunity = "public";
constexpr std::size_t kDescriptionOffset = 40;

bool ByteAt(std::span<const std::uint8_t> d, std::size_t offset, std::uint8_t value) {
    return offset < d.size() && d[offset] == value;
}

bool BytesAt(std::span<const std::uint8_t> d, std::size_t offset, std::span<const std::uint8_t> value) {
    return offset <= d.size() && value.size() <= d.size() - offset &&
           std::equal(value.begin(), value.end(), d.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool TextAt(std::span<const std::uint8_t> d, std::size_t offset, std::string_view text) {
    return BytesAt(d, offset, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Text up to the first zero byte of the bytes given.
std::string TextUpToZero(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

} // namespace

const SnmpDeviceIds& DefaultSnmpDeviceIds() {
    // 1.3.6.1.4.1.99999.1 and 1.3.6.1.4.1.118303.2.1.1.1: the devices this
    // package is made for.
    static const SnmpDeviceIds ids = {
        {0x2B, 0x06, 0x01, 0x04, 0x01, 0x86, 0x8D, 0x1F, 0x01},
        {0x2B, 0x06, 0x01, 0x04, 0x01, 0x87, 0x9C, 0x1F, 0x02, 0x01, 0x01, 0x01},
    };
    return ids;
}

bool CheckSnmpReplyLong(std::span<const std::uint8_t> d, const SnmpDeviceIds& ids) {
    return ByteAt(d, 0, 0x30) && ByteAt(d, 1, 0x82) && TextAt(d, 9, kCommunity) && ByteAt(d, 15, 0xA2) &&
           ByteAt(d, 16, 0x82) && ByteAt(d, 28, 0x30) && ByteAt(d, 29, 0x82) && ByteAt(d, 33, 0x82) &&
           ByteAt(d, 36, 0x06) && ByteAt(d, 37, 0x08) && BytesAt(d, 38, kSysObjectIdOid) && ByteAt(d, 46, 0x06) &&
           BytesAt(d, 48, ids.makerOidPrefix);
}

bool CheckSnmpReplyShort(std::span<const std::uint8_t> d, const SnmpDeviceIds& ids) {
    if (!(TextAt(d, 7, kCommunity) && ByteAt(d, 28, 0x06) && ByteAt(d, 29, 0x08) && BytesAt(d, 30, kSysObjectIdOid) &&
          ByteAt(d, 38, 0x06) && 39 < d.size()))
        return false;
    const std::size_t n = d[39];
    return n <= ids.secondOid.size() && BytesAt(d, 40, std::span(ids.secondOid).first(n));
}

std::string SnmpNameTail(std::span<const std::uint8_t> datagram, std::size_t modelChars) {
    const std::size_t k = std::min({modelChars, kNameTailLimit, datagram.size()});
    return TextUpToZero(datagram.last(k));
}

std::string SnmpDescription(std::span<const std::uint8_t> datagram) {
    if (datagram.size() <= kDescriptionOffset)
        return {};
    return TextUpToZero(datagram.subspan(kDescriptionOffset));
}
