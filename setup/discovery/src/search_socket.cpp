#include "search_socket.h"

#include <algorithm>

#include "platform/handles.h"

namespace {
// A datagram socket's usual buffer holds about a hundred small answers;
// hundreds of devices, or one flooding the search, fill that at once. This
// one holds some ten thousand: the search takes them as fast as they come,
// but a busy machine can keep its thread off the processor for tens of
// milliseconds while a crowd answers.
constexpr int kReceiveBufferBytes = 4 << 20;
} // namespace

SearchSocket::SearchSocket(int family, int type, int protocol) : socket_(socket(family, type, protocol)) {
    if (socket_ != INVALID_SOCKET)
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kReceiveBufferBytes),
                   sizeof kReceiveBufferBytes);
}

SearchSocket::~SearchSocket() {
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
}

bool SearchSocket::SendTo(std::span<const std::uint8_t> bytes, const sockaddr* to, int toLength) const {
    return sendto(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0, to,
                  toLength) == static_cast<int>(bytes.size());
}

SearchReceiver::~SearchReceiver() {
    for (Slot& slot : slots_) {
        slot.socket.reset(); // before its event, which the socket's watcher sets
        if (slot.arrived)
            WSACloseEvent(slot.arrived);
    }
}

std::size_t SearchReceiver::Add(std::unique_ptr<SearchSocket> socket) {
    Slot slot;
    slot.socket = std::move(socket);
    slot.arrived = WSACreateEvent();
    slot.broken = !slot.arrived || WSAEventSelect(slot.socket->Handle(), slot.arrived, FD_READ) != 0;
    slots_.push_back(std::move(slot));
    return slots_.size() - 1;
}

bool SearchReceiver::TakeQueued() {
    for (std::size_t n = 0; n < slots_.size(); ++n) {
        const std::size_t index = (next_ + n) % slots_.size();
        Slot& slot = slots_[index];
        while (slot.queued && !slot.broken) {
            datagram_.clear();
            const std::span<std::uint8_t> space = datagram_.space();
            INT fromLength = sizeof from_;
            const int got = recvfrom(slot.socket->Handle(), reinterpret_cast<char*>(space.data()),
                                     static_cast<int>(space.size()), 0, reinterpret_cast<sockaddr*>(&from_),
                                     &fromLength);
            if (got >= 0) {
                datagram_.setLength(static_cast<std::size_t>(got));
                last_ = index;
                next_ = (index + 1) % slots_.size();
                return true;
            }
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK)
                slot.queued = false;
            else if (error != WSAEMSGSIZE) // too long for the buffer: passed over
                slot.broken = true;
        }
    }
    return false;
}

SearchReceiver::Outcome SearchReceiver::Receive(DWORD timeoutMs) {
    if (Stopped(limits_))
        return Outcome::Ended;
    if (TakeQueued())
        return Outcome::Datagram;
    std::vector<WSAEVENT> events;
    for (const Slot& slot : slots_)
        if (!slot.broken)
            events.push_back(slot.arrived);
    if (events.empty())
        return Outcome::Ended;
    const std::size_t sockets = events.size();
    if (limits_.stop)
        events.push_back(limits_.stop);
    const DWORD woken =
        WSAWaitForMultipleEvents(static_cast<DWORD>(events.size()), events.data(), FALSE, timeoutMs, FALSE);
    if (woken == WSA_WAIT_TIMEOUT)
        return Outcome::Nothing;
    if (woken - WSA_WAIT_EVENT_0 >= sockets)
        return Outcome::Ended; // the stop event, or the wait failed
    // The wait names only the first socket with data: every one is looked at.
    for (Slot& slot : slots_) {
        WSANETWORKEVENTS happened{};
        if (!slot.broken)
            WSAEnumNetworkEvents(slot.socket->Handle(), slot.arrived, &happened);
        slot.queued = true;
    }
    return TakeQueued() ? Outcome::Datagram : Outcome::Nothing;
}

bool Pause(const SearchLimits& limits, DWORD ms) {
    const DWORD wait = std::min(ms, limits.Left());
    if (!limits.stop)
        Sleep(wait);
    else if (WaitForSingleObject(limits.stop, wait) != WAIT_TIMEOUT)
        return false;
    return wait == ms;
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
