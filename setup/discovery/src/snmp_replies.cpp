#include "setup_discovery/snmp_replies.h"

#include <algorithm>
#include <optional>

#include "setup_discovery/snmp_message.h"

namespace {

// 1.3.6.1.2.1.1.x.0
constexpr std::array<std::uint8_t, 8> kSysDescrOid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00};
constexpr std::array<std::uint8_t, 8> kSysObjectIdOid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00};
constexpr std::array<std::uint8_t, 8> kSysNameOid = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x05, 0x00};
constexpr std::uint8_t kTextTag = 0x04;
constexpr std::uint8_t kObjectIdTag = 0x06;
constexpr std::string_view kCommunity = "public";

// The value an answer of our community binds to `oid`, when it has that tag.
std::optional<SnmpBytes> AnsweredValue(SnmpBytes datagram, SnmpBytes oid, std::uint8_t tag) {
    const std::optional<SnmpResponse> response = ReadSnmpResponse(datagram);
    if (!response || !std::equal(response->community.begin(), response->community.end(), kCommunity.begin(),
                                 kCommunity.end()))
        return std::nullopt;
    return BoundValue(*response, oid, tag);
}

// Text up to the first zero byte of the bytes given.
std::string TextUpToZero(SnmpBytes bytes) {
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

namespace {

bool IsMakersId(SnmpBytes id, const SnmpDeviceIds& ids) {
    return id.size() >= ids.makerOidPrefix.size() &&
           std::equal(ids.makerOidPrefix.begin(), ids.makerOidPrefix.end(), id.begin());
}

bool IsSecondId(SnmpBytes id, const SnmpDeviceIds& ids) {
    return id.size() <= ids.secondOid.size() && std::equal(id.begin(), id.end(), ids.secondOid.begin());
}

} // namespace

bool CheckSnmpReplyLong(std::span<const std::uint8_t> d, const SnmpDeviceIds& ids) {
    const std::optional<SnmpBytes> id = AnsweredValue(d, kSysObjectIdOid, kObjectIdTag);
    return id && IsMakersId(*id, ids);
}

bool CheckSnmpReplyShort(std::span<const std::uint8_t> d, const SnmpDeviceIds& ids) {
    const std::optional<SnmpBytes> id = AnsweredValue(d, kSysObjectIdOid, kObjectIdTag);
    return id && IsSecondId(*id, ids);
}

bool IsSnmpIdentityReply(std::span<const std::uint8_t> d, const SnmpDeviceIds& ids) {
    const std::optional<SnmpBytes> id = AnsweredValue(d, kSysObjectIdOid, kObjectIdTag);
    return id && (IsMakersId(*id, ids) || IsSecondId(*id, ids));
}

std::optional<std::string> SnmpNameTail(std::span<const std::uint8_t> datagram, std::size_t modelChars) {
    const std::optional<SnmpBytes> name = AnsweredValue(datagram, kSysNameOid, kTextTag);
    if (!name)
        return std::nullopt;
    return TextUpToZero(name->last(std::min({modelChars, kNameTailLimit, name->size()})));
}

std::optional<std::string> SnmpDescription(std::span<const std::uint8_t> datagram) {
    const std::optional<SnmpBytes> description = AnsweredValue(datagram, kSysDescrOid, kTextTag);
    if (!description)
        return std::nullopt;
    return TextUpToZero(*description);
}
