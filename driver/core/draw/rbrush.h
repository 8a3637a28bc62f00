// The realised brush: a 32 x 32 one-bit device pattern (bit 1 white, most
// significant bit leftmost) and a copy of the source pattern, in one block
// the engine owns.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

inline constexpr std::size_t kRbrushHeaderSize = 8048; // fields and device pattern; the source copy follows
inline constexpr std::size_t kDevicePatternSize = 8000;
inline constexpr LONG kDevicePatternSide = 32;
inline constexpr std::size_t kDevicePatternRowBytes = 4;
inline constexpr DWORD kRbrushKind = 2;

struct RBRUSH {
    DWORD kind;
    LONG width;  // source pattern, pixels (pattern brushes only)
    LONG height;
    DWORD format;      // engine bitmap format of the source pattern
    DWORD bitmapFlags; // bit 0: top-down
    LONG rowBytes;
    DWORD hatch;
    LONG patternWidth;
    LONG patternHeight;
    BYTE devicePattern[kDevicePatternSize]; // 32 rows of 4 bytes used
};
static_assert(sizeof(RBRUSH) <= kRbrushHeaderSize);

inline BYTE* RbrushSource(RBRUSH* rb) { return reinterpret_cast<BYTE*>(rb) + kRbrushHeaderSize; }
inline BYTE* DevicePatternRow(RBRUSH* rb, LONG row) { return rb->devicePattern + row * kDevicePatternRowBytes; }
