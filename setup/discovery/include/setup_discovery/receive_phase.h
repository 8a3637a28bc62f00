// How long one receive phase of the search still listens. A broadcast phase
// ends after a time without an answer from a responder not heard before in
// it (5 s for the broadcast answers): a device answering again and again is
// handled once and cannot keep the phase open, so one peer makes the phase
// no longer than a silent network does. Many new responders can, so a
// phase also ends 20 s after it began, and no later than the end of the
// whole search (`endTick`).
#pragma once

#include <algorithm>

#include "setup_discovery/search_limits.h"

constexpr DWORD kSilenceMs = 5000;
constexpr DWORD kPhaseCapMs = 20000;

class ReceivePhase {
public:
    ReceivePhase(DWORD startTick, DWORD silenceMs, DWORD capMs, DWORD endTick)
        : start_(startTick), heard_(startTick), silence_(silenceMs),
          cap_(std::min(capMs, TicksUntil(endTick, startTick))) {}
    explicit ReceivePhase(DWORD startTick, DWORD silenceMs = kSilenceMs)
        : ReceivePhase(startTick, silenceMs, kPhaseCapMs, startTick + kPhaseCapMs) {}
    // A responder not heard before in this phase answered: the silence starts again.
    void NewResponder(DWORD nowTick) { heard_ = nowTick; }
    // The time-out for the next receive; 0 once the phase is over. Tick counts wrap.
    DWORD NextTimeout(DWORD nowTick) const {
        const DWORD sinceStart = nowTick - start_;
        const DWORD sinceHeard = nowTick - heard_;
        if (sinceStart >= cap_ || sinceHeard >= silence_)
            return 0;
        return std::min(silence_ - sinceHeard, cap_ - sinceStart);
    }

private:
    DWORD start_;
    DWORD heard_;
    DWORD silence_;
    DWORD cap_;
};
