#include "search_socket.h"

bool SearchSocket::SetReceiveTimeout(DWORD ms) {
    return setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

bool SearchSocket::SendTo(std::span<const std::uint8_t> bytes, const sockaddr* to, int toLength) {
    return sendto(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0, to,
                  toLength) == static_cast<int>(bytes.size());
}

bool SearchSocket::Receive(ReceivedDatagram& into, sockaddr_storage& from) {
    for (;;) {
        into.clear();
        std::span<std::uint8_t> space = into.space();
        int fromLength = sizeof from;
        const int got = recvfrom(socket_, reinterpret_cast<char*>(space.data()), static_cast<int>(space.size()), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got >= 0) {
            into.setLength(static_cast<std::size_t>(got));
            return true;
        }
        if (WSAGetLastError() != WSAEMSGSIZE)
            return false;
    }
}

std::string SenderKey(const sockaddr_storage& from) {
    if (from.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(from);
        return std::string(reinterpret_cast<const char*>(in6.sin6_addr.u.Byte), sizeof in6.sin6_addr.u.Byte) +
               std::to_string(in6.sin6_scope_id);
    }
    const auto& in = reinterpret_cast<const sockaddr_in&>(from);
    return std::string(reinterpret_cast<const char*>(&in.sin_addr), sizeof in.sin_addr);
}
