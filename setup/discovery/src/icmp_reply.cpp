#include "setup_discovery/icmp_reply.h"

#include "platform/bytes.h"

bool IsOurEchoReply(std::span<const std::uint8_t> packet, std::uint32_t target, std::uint16_t identifier,
                    std::uint16_t sequence) {
    constexpr std::uint8_t kProtocolIcmp = 1;
    platform::ByteReader ip(packet);
    const std::uint8_t versionAndLength = ip.u8();
    const std::size_t headerBytes = static_cast<std::size_t>(versionAndLength & 0x0F) * 4;
    if (!ip.ok() || versionAndLength >> 4 != 4 || headerBytes < 20 || headerBytes > packet.size())
        return false;
    ip.seek(9);
    const std::uint8_t protocol = ip.u8();
    ip.seek(12);
    const std::uint32_t source = ip.u32be();
    if (protocol != kProtocolIcmp || source != target)
        return false;
    platform::ByteReader icmp(packet.subspan(headerBytes));
    const std::uint8_t type = icmp.u8();
    const std::uint8_t code = icmp.u8();
    icmp.skip(2); // checksum, already checked by the stack
    const std::uint16_t id = icmp.u16be();
    const std::uint16_t seq = icmp.u16be();
    return icmp.ok() && type == 0 && code == 0 && id == identifier && seq == sequence;
}
