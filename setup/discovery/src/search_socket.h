// A datagram socket of the search and its receive phases.
#pragma once

#include <cstdint>
#include <span>

#include "platform/clock.h"
#include "platform/winsock.h"
#include "setup_discovery/receive_phase.h"
#include "setup_discovery/received_datagram.h"

class SearchSocket {
public:
    SearchSocket(int family, int type, int protocol) : socket_(socket(family, type, protocol)) {}
    ~SearchSocket() {
        if (socket_ != INVALID_SOCKET)
            closesocket(socket_);
    }
    SearchSocket(const SearchSocket&) = delete;
    SearchSocket& operator=(const SearchSocket&) = delete;

    bool Valid() const { return socket_ != INVALID_SOCKET; }
    SOCKET Handle() const { return socket_; }
    bool SetReceiveTimeout(DWORD ms);
    bool SendTo(std::span<const std::uint8_t> bytes, const sockaddr* to, int toLength);
    // One datagram into `into` (cleared first); false when the receive
    // failed or timed out. A datagram too long for the buffer is passed over.
    bool Receive(ReceivedDatagram& into, sockaddr_storage& from);

private:
    SOCKET socket_;
};

// Receives datagrams until none came for `silenceMs` (or the phase cap
// passed), handing each to `onDatagram(datagram, sender)`.
template <class OnDatagram>
void ReceiveUntilSilent(SearchSocket& s, DWORD silenceMs, ReceivedDatagram& datagram, OnDatagram onDatagram) {
    const ReceivePhase phase(GetTickCount(), silenceMs);
    DWORD timeout = 0; // set on the first round: an earlier phase may have left a shorter one
    for (;;) {
        const DWORD next = phase.NextTimeout(GetTickCount());
        if (next == 0)
            return;
        if (next != timeout && !s.SetReceiveTimeout(next))
            return;
        timeout = next;
        sockaddr_storage from{};
        if (!s.Receive(datagram, from))
            return;
        onDatagram(datagram, from);
    }
}
