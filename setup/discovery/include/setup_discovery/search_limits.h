// What ends a network search early: the ceiling of the whole search, and an
// event that whoever waits for the search can set (a page being closed).
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/win_types.h"

// The longest the whole search waits: every receive phase, pause and ping
// ends by then, however many devices answer. The search page measures its
// progress against it (with the page's own wait before the search).
constexpr DWORD kSearchCeilingMs = 120000;

// Milliseconds from `nowTick` until `endTick`; 0 once it passed (tick counts wrap).
inline DWORD TicksUntil(DWORD endTick, DWORD nowTick) {
    const auto left = static_cast<std::int32_t>(endTick - nowTick);
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

struct SearchLimits {
    DWORD endTick = GetTickCount() + kSearchCeilingMs;
    HANDLE stop = nullptr; // a manual-reset event; null: only the ceiling

    // Milliseconds until the ceiling; 0 once it passed.
    DWORD Left() const { return TicksUntil(endTick, GetTickCount()); }
};
