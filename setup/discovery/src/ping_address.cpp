#include "setup_discovery/ping_address.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/processes.h"
#include "search_socket.h"
#include "setup_discovery/discovery_requests.h"
#include "setup_discovery/icmp_reply.h"
#include "setup_discovery/local_network.h"

namespace {

constexpr DWORD kPingWaitMs = 1000;

// One echo request: its target (network order) and sequence number.
struct Echo {
    ULONG target = 0;
    std::uint16_t sequence = 0;
    bool answered = false;
};

// The raw ICMP socket of the pings, bound to the wildcard address.
std::unique_ptr<SearchSocket> IcmpSocket() {
    const AddrInfoPtr wildcard = ResolveIPv4("");
    if (!wildcard)
        return nullptr;
    auto s = std::make_unique<SearchSocket>(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (!s->Valid())
        return nullptr;
    const DWORD ttl = 128;
    setsockopt(s->Handle(), IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
    if (bind(s->Handle(), wildcard->ai_addr, static_cast<int>(wildcard->ai_addrlen)) != 0)
        return nullptr;
    return s;
}

} // namespace

std::vector<bool> PingAddresses(const std::vector<std::u16string>& addresses, const WSADATA& data,
                                const SearchLimits& limits) {
    std::vector<bool> answered(addresses.size(), false);
    if (data.wVersion != MAKEWORD(2, 2) || addresses.empty())
        return answered;
    std::unique_ptr<SearchSocket> s = IcmpSocket();
    if (!s)
        return answered;
    SearchReceiver receiver(limits);
    receiver.Add(std::move(s));
    const auto identifier = static_cast<std::uint16_t>(GetCurrentProcessId());
    const auto firstSequence = static_cast<std::uint16_t>(GetTickCount());
    std::vector<Echo> echoes(addresses.size());
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const AddrInfoPtr target = ResolveIPv4(platform::WideToAnsi(addresses[i]));
        if (!target)
            continue;
        Echo& echo = echoes[i];
        echo.target = reinterpret_cast<const sockaddr_in*>(target->ai_addr)->sin_addr.s_addr;
        echo.sequence = static_cast<std::uint16_t>(firstSequence + i);
        if (receiver.Socket(0).SendTo(BuildIcmpEchoRequest(identifier, echo.sequence), target->ai_addr,
                                      static_cast<int>(target->ai_addrlen)))
            ++waiting;
        else
            echo.target = 0;
    }
    // Every other ICMP message the raw socket sees (our own requests on
    // loopback, other programs' replies) is passed over.
    const DWORD endTick = GetTickCount() + kPingWaitMs;
    ReceiveWhile(
        receiver,
        [&](DWORD now) { return waiting == 0 ? 0 : std::min(TicksUntil(endTick, now), TicksUntil(limits.endTick, now)); },
        [&](const Arrival& a) {
            for (Echo& echo : echoes) {
                if (echo.target && !echo.answered &&
                    IsOurEchoReply(a.datagram.bytes(), ntohl(echo.target), identifier, echo.sequence)) {
                    echo.answered = true;
                    --waiting;
                }
            }
        });
    for (std::size_t i = 0; i < echoes.size(); ++i)
        answered[i] = echoes[i].answered;
    return answered;
}

bool PingAddress(std::u16string_view address, const WSADATA& data) {
    return PingAddresses({std::u16string(address)}, data).front();
}

std::vector<bool> PingWithOwnStartup(const std::vector<std::u16string>& addresses, const SearchLimits& limits) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return std::vector<bool>(addresses.size(), false);
    std::vector<bool> answered = PingAddresses(addresses, data, limits);
    WSACleanup();
    return answered;
}
