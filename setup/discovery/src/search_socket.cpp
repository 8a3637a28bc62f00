#include "search_socket.h"

#include "platform/files.h"

SearchSocket::~SearchSocket() {
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
    if (ready_)
        WSACloseEvent(ready_);
}

bool SearchSocket::SetReceiveTimeout(DWORD ms) {
    timeoutMs_ = ms;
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
        const int got =
            stop_ ? ReceiveOrStop(space, from)
                  : recvfrom(socket_, reinterpret_cast<char*>(space.data()), static_cast<int>(space.size()),
                             0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got >= 0) {
            into.setLength(static_cast<std::size_t>(got));
            return true;
        }
        if (WSAGetLastError() != WSAEMSGSIZE)
            return false;
    }
}

int SearchSocket::ReceiveOrStop(std::span<std::uint8_t> space, sockaddr_storage& from) {
    if (!ready_ && !(ready_ = WSACreateEvent()))
        return SOCKET_ERROR;
    WSAResetEvent(ready_);
    WSABUF buffer{static_cast<ULONG>(space.size()), reinterpret_cast<CHAR*>(space.data())};
    WSAOVERLAPPED overlapped{};
    overlapped.hEvent = ready_;
    DWORD got = 0, flags = 0;
    INT fromLength = sizeof from;
    if (WSARecvFrom(socket_, &buffer, 1, &got, &flags, reinterpret_cast<sockaddr*>(&from), &fromLength,
                    &overlapped, nullptr) == 0)
        return static_cast<int>(got);
    if (WSAGetLastError() != WSA_IO_PENDING)
        return SOCKET_ERROR;
    const WSAEVENT events[] = {ready_, stop_};
    const DWORD woken =
        WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs_ ? timeoutMs_ : WSA_INFINITE, FALSE);
    if (woken != WSA_WAIT_EVENT_0) {
        // The receive still writes into this frame when it ends: cancel it and wait for that.
        CancelIoEx(reinterpret_cast<HANDLE>(socket_), nullptr);
        WSAGetOverlappedResult(socket_, &overlapped, &got, TRUE, &flags);
        WSASetLastError(woken == WSA_WAIT_TIMEOUT ? WSAETIMEDOUT : WSAEINTR);
        return SOCKET_ERROR;
    }
    return WSAGetOverlappedResult(socket_, &overlapped, &got, FALSE, &flags) ? static_cast<int>(got)
                                                                             : SOCKET_ERROR;
}

bool Pause(const SearchLimits& limits, DWORD ms) {
    if (!limits.stop) {
        Sleep(ms);
        return true;
    }
    return WaitForSingleObject(limits.stop, ms) == WAIT_TIMEOUT;
}

bool Stopped(const SearchLimits& limits) {
    return limits.stop && WaitForSingleObject(limits.stop, 0) == WAIT_OBJECT_0;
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
