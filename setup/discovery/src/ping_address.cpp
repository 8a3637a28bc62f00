#include "setup_discovery/ping_address.h"

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "search_socket.h"
#include "setup_discovery/discovery_requests.h"
#include "setup_discovery/icmp_reply.h"
#include "setup_discovery/local_network.h"

namespace {

constexpr DWORD kPingWaitMs = 1000;

struct EventHandle {
    WSAEVENT event = WSACreateEvent();
    ~EventHandle() {
        if (event)
            WSACloseEvent(event);
    }
};

// Waits for our echo reply from `target`: every other ICMP message the raw
// socket sees (our own request on loopback, other programs' replies) is
// passed over, until the wait is used up.
bool AwaitEchoReply(SOCKET s, std::uint32_t target, std::uint16_t identifier, std::uint16_t sequence) {
    EventHandle done;
    if (!done.event)
        return false;
    const DWORD start = GetTickCount();
    for (;;) {
        std::array<std::uint8_t, kDatagramBufferBytes> packet{};
        WSABUF buffer{static_cast<ULONG>(packet.size()), reinterpret_cast<CHAR*>(packet.data())};
        WSAOVERLAPPED overlapped{};
        overlapped.hEvent = done.event;
        WSAResetEvent(done.event);
        DWORD received = 0, flags = 0;
        sockaddr_storage from{};
        INT fromLength = sizeof from;
        const int posted = WSARecvFrom(s, &buffer, 1, &received, &flags, reinterpret_cast<sockaddr*>(&from),
                                       &fromLength, &overlapped, nullptr);
        if (posted != 0 && WSAGetLastError() != WSA_IO_PENDING)
            return false;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kPingWaitMs)
            return false;
        if (posted != 0) {
            if (WSAWaitForMultipleEvents(1, &done.event, FALSE, kPingWaitMs - elapsed, FALSE) !=
                WSA_WAIT_EVENT_0) {
                // The receive still writes into `overlapped`, `packet` and
                // `from` when it ends: cancel it and wait for that.
                CancelIoEx(reinterpret_cast<HANDLE>(s), nullptr);
                WSAGetOverlappedResult(s, &overlapped, &received, TRUE, &flags);
                return false;
            }
            if (!WSAGetOverlappedResult(s, &overlapped, &received, FALSE, &flags))
                return false;
        }
        const std::size_t length = std::min<std::size_t>(received, packet.size());
        if (IsOurEchoReply(std::span(packet).first(length), target, identifier, sequence))
            return true;
    }
}

} // namespace

bool PingAddress(std::u16string_view address, const WSADATA& data) {
    if (data.wVersion != MAKEWORD(2, 2))
        return false;
    const AddrInfoPtr target = ResolveIPv4(platform::WideToAnsi(address));
    const AddrInfoPtr wildcard = ResolveIPv4("");
    if (!target || !wildcard)
        return false;
    SearchSocket s(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (!s.Valid())
        return false;
    const DWORD ttl = 128;
    setsockopt(s.Handle(), IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
    if (bind(s.Handle(), wildcard->ai_addr, static_cast<int>(wildcard->ai_addrlen)) != 0)
        return false;
    const auto identifier = static_cast<std::uint16_t>(GetCurrentProcessId());
    const auto sequence = static_cast<std::uint16_t>(GetTickCount());
    if (!s.SendTo(BuildIcmpEchoRequest(identifier, sequence), target->ai_addr, static_cast<int>(target->ai_addrlen)))
        return false;
    const auto& to = *reinterpret_cast<const sockaddr_in*>(target->ai_addr);
    return AwaitEchoReply(s.Handle(), ntohl(to.sin_addr.s_addr), identifier, sequence);
}

bool PingWithOwnStartup(std::u16string_view address) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    const bool answered = PingAddress(address, data);
    WSACleanup();
    return answered;
}
