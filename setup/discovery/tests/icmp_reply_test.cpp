#include "setup_discovery/icmp_reply.h"

#include <gtest/gtest.h>

#include <vector>

#include "setup_discovery/discovery_requests.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTarget = 0xC0A80114; // 192.168.1.20
constexpr std::uint16_t kId = 0x4321;
constexpr std::uint16_t kSeq = 0x0A0B;

// An IPv4 packet from `source` carrying `icmp`; `optionWords` 32-bit words
// of IP options.
Bytes Packet(std::span<const std::uint8_t> icmp, std::uint32_t source = kTarget, std::uint8_t optionWords = 0) {
    Bytes p = {static_cast<std::uint8_t>(0x45 + optionWords), 0, 0, 0, 0, 0, 0, 0, 64, 1, 0, 0,
               static_cast<std::uint8_t>(source >> 24), static_cast<std::uint8_t>(source >> 16),
               static_cast<std::uint8_t>(source >> 8), static_cast<std::uint8_t>(source), 192, 168, 1, 2};
    p.resize(p.size() + optionWords * 4u, 0x01);
    p.insert(p.end(), icmp.begin(), icmp.end());
    return p;
}

Bytes EchoReply(std::uint16_t id = kId, std::uint16_t seq = kSeq) {
    auto echo = BuildIcmpEchoRequest(id, seq);
    Bytes reply(echo.begin(), echo.end());
    reply[0] = 0; // echo reply
    return reply;
}

TEST(IcmpReply, OnlyOurEchoReplyFromTheTargetCounts) {
    const Bytes reply = Packet(EchoReply());
    EXPECT_TRUE(IsOurEchoReply(reply, kTarget, kId, kSeq));
    EXPECT_TRUE(IsOurEchoReply(Packet(EchoReply(), kTarget, 2), kTarget, kId, kSeq)) << "IP options skipped";

    const auto request = BuildIcmpEchoRequest(kId, kSeq);
    Bytes unreachable = EchoReply();
    unreachable[0] = 3;
    Bytes otherCode = EchoReply();
    otherCode[1] = 1;
    Bytes udp = reply;
    udp[9] = 17;
    Bytes ipv6 = reply;
    ipv6[0] = 0x65;
    Bytes shortHeader = reply;
    shortHeader[0] = 0x44;
    Bytes headerPastEnd = Packet(Bytes(6, 0), kTarget, 0);
    headerPastEnd[0] = 0x4F;
    const struct {
        const char* name;
        Bytes packet;
    } refused[] = {
        {"our own request on loopback", Packet(request)},
        {"another program's reply", Packet(EchoReply(kId + 1))},
        {"an earlier ping's reply", Packet(EchoReply(kId, kSeq - 1))},
        {"another host", Packet(EchoReply(), kTarget + 1)},
        {"destination unreachable", Packet(unreachable)},
        {"code not 0", Packet(otherCode)},
        {"not ICMP", udp},
        {"not IPv4", ipv6},
        {"header under 20 bytes", shortHeader},
        {"header longer than the packet", headerPastEnd},
        {"nothing", {}},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(IsOurEchoReply(r.packet, kTarget, kId, kSeq)) << r.name;

    // Cut anywhere before the end of the sequence number.
    for (std::size_t size = 0; size < 28; ++size)
        EXPECT_FALSE(IsOurEchoReply(std::span(reply).first(size), kTarget, kId, kSeq)) << size;
    EXPECT_TRUE(IsOurEchoReply(std::span(reply).first(28), kTarget, kId, kSeq));
}

} // namespace
