// How a stretch maps destination pixels onto source pixels, as the engine's
// EngStretchBlt does it, and its rounded average. Shared with code that
// brings an image to a device's size itself, so that both give the same
// pixels.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace platform {

struct Span {
    LONG start, end; // source pixels [start, end)
};

// The source pixels that destination pixel `i` of `dn` covers, over `sn`
// source pixels from `s0`: at least one. Spans of a reduction lie side by
// side; `mirror` counts the destination pixels from the other end.
inline Span SpanOf(LONG s0, LONG sn, LONG dn, LONG i, bool mirror) {
    const int64_t k = mirror ? dn - 1 - i : i;
    const LONG a = static_cast<LONG>(k * sn / dn);
    LONG b = static_cast<LONG>((k + 1) * sn / dn);
    if (b <= a) b = a + 1;
    return {s0 + a, s0 + b};
}

// The source pixel a destination pixel shows when nothing is combined: the
// one under its centre.
inline LONG Centre(LONG s0, LONG sn, LONG dn, LONG i, bool mirror) {
    const int64_t k = mirror ? dn - 1 - i : i;
    return s0 + static_cast<LONG>((2 * k + 1) * sn / (2 * static_cast<int64_t>(dn)));
}

// Most source pixels one destination pixel may average: its sums, below 256
// times as much plus half of it, then stay within 32 bits.
inline constexpr uint64_t kMostAveraged = uint64_t{1} << 24;

// (sum + n / 2) / n, the rounded average of n values of a byte, for n up to
// kMostAveraged: a multiplication with 2^64 / n rounded up, which is exact
// for 32-bit dividends. A division per pixel would cost more than the
// averaging itself.
class Divisor {
public:
    explicit Divisor(uint32_t n = 1) : n_(n), m_(n > 1 ? UINT64_MAX / n + 1 : 0) {}
    ULONG Average(uint32_t sum) const {
        if (n_ == 1) return sum;
        const uint64_t x = uint64_t{sum} + n_ / 2;
        return static_cast<ULONG>((static_cast<unsigned __int128>(x) * m_) >> 64);
    }

private:
    uint32_t n_;
    uint64_t m_;
};

} // namespace platform
