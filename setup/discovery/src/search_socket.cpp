#include "search_socket.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/handles.h"

namespace {
// A datagram socket's usual buffer holds about a hundred small answers;
// hundreds of devices, or one flooding the search, fill that at once.
constexpr int kReceiveBufferBytes = 1 << 20;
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
    for (const auto& slot : slots_) {
        if (slot->pending) {
            // The receive still writes into the slot when it ends: cancel it and wait for that.
            DWORD got = 0, flags = 0;
            CancelIoEx(reinterpret_cast<HANDLE>(slot->socket->Handle()), nullptr);
            WSAGetOverlappedResult(slot->socket->Handle(), &slot->overlapped, &got, TRUE, &flags);
        }
        if (slot->done)
            WSACloseEvent(slot->done);
    }
}

std::size_t SearchReceiver::Add(std::unique_ptr<SearchSocket> socket) {
    auto slot = std::make_unique<Slot>();
    slot->socket = std::move(socket);
    slot->done = WSACreateEvent();
    slot->broken = !slot->done;
    slots_.push_back(std::move(slot));
    return slots_.size() - 1;
}

void SearchReceiver::Post(Slot& slot) {
    for (;;) {
        slot.datagram.clear();
        std::span<std::uint8_t> space = slot.datagram.space();
        WSABUF buffer{static_cast<ULONG>(space.size()), reinterpret_cast<CHAR*>(space.data())};
        slot.overlapped = {};
        slot.overlapped.hEvent = slot.done;
        slot.fromLength = sizeof slot.from;
        WSAResetEvent(slot.done);
        DWORD got = 0, flags = 0;
        // Done at once or pending: either way the event tells.
        if (WSARecvFrom(slot.socket->Handle(), &buffer, 1, &got, &flags, reinterpret_cast<sockaddr*>(&slot.from),
                        &slot.fromLength, &slot.overlapped, nullptr) == 0 ||
            WSAGetLastError() == WSA_IO_PENDING) {
            slot.pending = true;
            return;
        }
        if (WSAGetLastError() != WSAEMSGSIZE) { // too long for the buffer: passed over
            slot.broken = true;
            return;
        }
    }
}

SearchReceiver::Outcome SearchReceiver::Receive(DWORD timeoutMs) {
    if (Stopped(limits_))
        return Outcome::Ended;
    std::vector<WSAEVENT> events;
    std::vector<std::size_t> waited;
    for (std::size_t n = 0; n < slots_.size(); ++n) {
        const std::size_t index = (firstWaited_ + n) % slots_.size();
        Slot& slot = *slots_[index];
        if (!slot.pending && !slot.broken)
            Post(slot);
        if (slot.pending) {
            events.push_back(slot.done);
            waited.push_back(index);
        }
    }
    if (waited.empty())
        return Outcome::Ended;
    if (limits_.stop)
        events.push_back(limits_.stop);
    const DWORD woken =
        WSAWaitForMultipleEvents(static_cast<DWORD>(events.size()), events.data(), FALSE, timeoutMs, FALSE);
    if (woken == WSA_WAIT_TIMEOUT)
        return Outcome::Nothing;
    const DWORD which = woken - WSA_WAIT_EVENT_0;
    if (which >= waited.size())
        return Outcome::Ended; // the stop event, or the wait failed
    firstWaited_ = (waited[which] + 1) % slots_.size();
    return Complete(waited[which]);
}

SearchReceiver::Outcome SearchReceiver::Complete(std::size_t index) {
    Slot& slot = *slots_[index];
    slot.pending = false;
    DWORD got = 0, flags = 0;
    if (WSAGetOverlappedResult(slot.socket->Handle(), &slot.overlapped, &got, FALSE, &flags)) {
        slot.datagram.setLength(got);
        last_ = index;
        return Outcome::Datagram;
    }
    if (WSAGetLastError() != WSAEMSGSIZE)
        slot.broken = true;
    return Outcome::Nothing;
}

Arrival SearchReceiver::LastArrival() const {
    const Slot& slot = *slots_[last_];
    return {last_, slot.datagram, slot.from};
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
