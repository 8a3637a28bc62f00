// A datagram socket of the search and its receive phases.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "platform/clock.h"
#include "platform/winsock.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/receive_phase.h"
#include "setup_discovery/received_datagram.h"

class SearchSocket {
public:
    // `stop`, when given, is an event that ends every receive at once.
    SearchSocket(int family, int type, int protocol, HANDLE stop = nullptr)
        : socket_(socket(family, type, protocol)), stop_(stop) {}
    ~SearchSocket();
    SearchSocket(const SearchSocket&) = delete;
    SearchSocket& operator=(const SearchSocket&) = delete;

    bool Valid() const { return socket_ != INVALID_SOCKET; }
    SOCKET Handle() const { return socket_; }
    bool SetReceiveTimeout(DWORD ms);
    bool SendTo(std::span<const std::uint8_t> bytes, const sockaddr* to, int toLength);
    // One datagram into `into` (cleared first); false when the receive
    // failed, timed out or was stopped. A datagram too long for the buffer
    // is passed over.
    bool Receive(ReceivedDatagram& into, sockaddr_storage& from);

private:
    // The receive beside the stop event: overlapped, waited for with it.
    int ReceiveOrStop(std::span<std::uint8_t> space, sockaddr_storage& from);

    SOCKET socket_;
    HANDLE stop_;
    DWORD timeoutMs_ = 0;
    WSAEVENT ready_ = nullptr; // made for the first stoppable receive
};

// Waits `ms`; false when the search was stopped before or meanwhile.
bool Pause(const SearchLimits& limits, DWORD ms);
bool Stopped(const SearchLimits& limits);

// A sender's address (port left out): who answered.
std::string SenderKey(const sockaddr_storage& from);

// Receives datagrams until none came from a new responder for `silenceMs`
// (or the phase's cap or `endTick` passed), handing each responder's first
// datagram to `onDatagram(datagram, sender)`; later ones from the same
// responder are dropped as they come.
template <class OnDatagram>
void ReceiveUntilSilent(SearchSocket& s, DWORD silenceMs, DWORD endTick, ReceivedDatagram& datagram,
                        OnDatagram onDatagram) {
    ReceivePhase phase(GetTickCount(), silenceMs, kPhaseCapMs, endTick);
    std::set<std::string> heard;
    DWORD timeout = 0; // set on the first round: an earlier phase may have left a shorter one
    for (;;) {
        const DWORD next = phase.NextTimeout(GetTickCount());
        if (next == 0 || (next != timeout && !s.SetReceiveTimeout(next)))
            return;
        timeout = next;
        sockaddr_storage from{};
        if (!s.Receive(datagram, from))
            return;
        if (!heard.insert(SenderKey(from)).second)
            continue;
        phase.NewResponder(GetTickCount());
        onDatagram(datagram, from);
    }
}

// Receives until `isAnswer(datagram, sender)` takes one, or `timeoutMs`
// (or `endTick`) passed since the call; whatever else comes is dropped.
// True when the answer came.
template <class IsAnswer>
bool ReceiveFirstAnswer(SearchSocket& s, DWORD timeoutMs, DWORD endTick, ReceivedDatagram& datagram,
                        IsAnswer isAnswer) {
    const ReceivePhase phase(GetTickCount(), timeoutMs, timeoutMs, endTick);
    DWORD timeout = 0;
    for (;;) {
        const DWORD next = phase.NextTimeout(GetTickCount());
        if (next == 0 || (next != timeout && !s.SetReceiveTimeout(next)))
            return false;
        timeout = next;
        sockaddr_storage from{};
        if (!s.Receive(datagram, from))
            return false;
        if (isAnswer(datagram, from))
            return true;
    }
}
