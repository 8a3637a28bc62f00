// What the scaled transfers share: how destination pixels map onto source
// pixels, and the reductions that combine the source pixels a destination
// pixel covers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine_internal.h"
#include "platform/stretch_map.h"

namespace platform::engine {

// Values a pixel of the format is averaged as: red, green and blue, or one.
inline ULONG Channels(ULONG format) { return format >= BMF_24BPP ? 3 : 1; }

// A scaled transfer from `src` onto `dst`, sized and clipped.
struct Scaled {
    LONG dw, dh, sw, sh;
    std::vector<RECTL> rects;
};

// A reduction between 8-bit surfaces where black wins (or white).
// An 8-bit value's conversion, for all 256 of them; true when every value
// stays as it is.
bool ByteTable(const PixelConverter& conv, BYTE (&table)[256]);

void ShrinkBytes(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
                 const Scaled& t, bool mirrorX, bool mirrorY, bool blackWins);

// Whether ShrinkAverage takes a reduction of this size: each destination
// pixel's sums must stay within 32 bits.
bool AveragesInWords(const Scaled& t);
// A HALFTONE reduction: each destination pixel the rounded average of the
// source pixels it covers, channel by channel, in the destination's format.
void ShrinkAverage(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
                   const Scaled& t, bool mirrorX, bool mirrorY);

} // namespace platform::engine
