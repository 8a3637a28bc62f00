// The sockets of one search step and their receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/winsock.h"
#include "setup_discovery/receive_phase.h"
#include "setup_discovery/received_datagram.h"
#include "setup_discovery/search_limits.h"

// One socket, closed with the object. Devices answer a broadcast all at
// once, so it asks for a receive buffer that holds a burst of answers.
class SearchSocket {
public:
    SearchSocket(int family, int type, int protocol);
    ~SearchSocket();
    SearchSocket(const SearchSocket&) = delete;
    SearchSocket& operator=(const SearchSocket&) = delete;

    bool Valid() const { return socket_ != INVALID_SOCKET; }
    SOCKET Handle() const { return socket_; }
    bool SendTo(std::span<const std::uint8_t> bytes, const sockaddr* to, int toLength) const;

private:
    SOCKET socket_;
};

// Where a datagram came from: the socket it arrived on and its sender.
struct Arrival {
    std::size_t socket;
    const ReceivedDatagram& datagram;
    const sockaddr_storage& from;
};

// Receives on several sockets at once. Every datagram already queued on
// any socket is taken, the sockets in turns so that a busy one cannot
// starve the others, before the receiver waits again; the wait is on the
// sockets themselves (an event each, set as data arrives) and on the
// search's stop event together, so it ends with the first datagram, at its
// time-out, or at once when the search is stopped.
class SearchReceiver {
public:
    explicit SearchReceiver(const SearchLimits& limits) : limits_(limits) {}
    ~SearchReceiver();
    SearchReceiver(const SearchReceiver&) = delete;
    SearchReceiver& operator=(const SearchReceiver&) = delete;

    // Takes the socket over; its index.
    std::size_t Add(std::unique_ptr<SearchSocket> socket);
    std::size_t Count() const { return slots_.size(); }
    const SearchSocket& Socket(std::size_t index) const { return *slots_[index].socket; }
    const SearchLimits& Limits() const { return limits_; }

    enum class Outcome {
        Datagram, // LastArrival() holds it
        Nothing,  // the time-out passed
        Ended,    // stopped, or no socket can receive any more
    };
    Outcome Receive(DWORD timeoutMs);
    Arrival LastArrival() const { return {last_, datagram_, from_}; }

private:
    struct Slot {
        std::unique_ptr<SearchSocket> socket;
        WSAEVENT arrived = nullptr; // set while data waits on the socket
        bool queued = true;         // not found empty since the last wait
        bool broken = false;        // a receive failed: the socket is left alone
    };
    // The next datagram queued on any socket; false once every one is empty.
    bool TakeQueued();

    const SearchLimits limits_;
    std::vector<Slot> slots_;
    ReceivedDatagram datagram_;
    sockaddr_storage from_{};
    std::size_t last_ = 0;
    std::size_t next_ = 0; // the socket whose turn is next
};

// Receives until `nextTimeout(nowTick)` gives 0, handing every datagram to
// `onDatagram(arrival)`. False when the receiver ended first (stopped).
template <class NextTimeout, class OnDatagram>
bool ReceiveWhile(SearchReceiver& receiver, NextTimeout nextTimeout, OnDatagram onDatagram) {
    for (;;) {
        const DWORD timeout = nextTimeout(GetTickCount());
        if (timeout == 0)
            return true;
        switch (receiver.Receive(timeout)) {
        case SearchReceiver::Outcome::Datagram: onDatagram(receiver.LastArrival()); break;
        case SearchReceiver::Outcome::Nothing: break;
        case SearchReceiver::Outcome::Ended: return false;
        }
    }
}

// Receives until no new responder came for kSilenceMs (or the phase's cap or
// the ceiling passed), then waits 1 ms. `onDatagram(arrival)` sees every
// datagram and says whether its sender is new to the phase.
template <class OnDatagram>
void ReceiveUntilSilent(SearchReceiver& receiver, OnDatagram onDatagram) {
    ReceivePhase phase(GetTickCount(), kSilenceMs, kPhaseCapMs, receiver.Limits().endTick);
    ReceiveWhile(
        receiver, [&](DWORD now) { return phase.NextTimeout(now); },
        [&](const Arrival& a) {
            if (onDatagram(a))
                phase.NewResponder(GetTickCount());
        });
    Sleep(1);
}

// Waits `ms`, no longer than the ceiling; false when the search was stopped
// before or meanwhile, or the ceiling came first.
bool Pause(const SearchLimits& limits, DWORD ms);
bool Stopped(const SearchLimits& limits);

// A sender's address (port left out): who answered.
std::string SenderKey(const sockaddr_storage& from);
