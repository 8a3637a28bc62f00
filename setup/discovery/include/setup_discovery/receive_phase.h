// How long one receive phase of the search still listens. A phase ends
// after a time without a datagram (5 s for the broadcast answers); a peer
// answering within every such time would keep it (and the wizard, which
// refuses Close while searching) alive for ever, so a phase also ends 20 s
// after it began.
#pragma once

#include <algorithm>

#include "platform/win_types.h"

constexpr DWORD kSilenceMs = 5000;
constexpr DWORD kPhaseCapMs = 20000;

class ReceivePhase {
public:
    explicit ReceivePhase(DWORD startTick, DWORD silenceMs = kSilenceMs) : start_(startTick), silence_(silenceMs) {}
    // The time-out for the next receive; 0 once the phase is over.
    DWORD NextTimeout(DWORD nowTick) const {
        const DWORD elapsed = nowTick - start_; // tick counts wrap
        return elapsed >= kPhaseCapMs ? 0 : std::min(silence_, kPhaseCapMs - elapsed);
    }

private:
    DWORD start_;
    DWORD silence_;
};
