// The page buffer the engine draws into and the N-up sheet buffer, and the
// shared routines on 8-bit page images.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

struct PDEV;

// Bytes per line: pixels / 8 for format 1, pixels x 3 for format 5, else
// pixels.
DWORD GetScanlineBytes(DWORD pixels, ULONG format);
// Rotates an 8-bit width x height image in place by 90 degrees; the result is
// height pixels wide and width pixels high.
BOOL Rotate90_8BPP(BYTE* buffer, LONG width, LONG height, BOOL clockwise);
// Lines [first, first + count) of that turned image (height pixels each)
// into `out`, one `stride` bytes after the other, the image left as it is:
// a turn made a part at a time, without a page-sized copy.
void Rotate90Lines(const BYTE* image, LONG width, LONG height, BOOL clockwise, LONG first, LONG count, BYTE* out,
                   std::ptrdiff_t stride);

// A zero-filled heap block; a failed allocation is retried up to 30 times
// 100 ms apart (on the platform clock). Null when it never succeeds.
BYTE* AllocZeroedWithRetry(std::size_t bytes);
// A page-sized block (freed with std::free) filled with `value`, retried as
// AllocZeroedWithRetry is; null for zero bytes or when memory never came.
BYTE* AllocFilledWithRetry(std::size_t bytes, BYTE value);
// Frees the page buffer and, when separate, the sheet buffer; clears both.
void FreePageBuffers(PDEV* pdev);
// Whether the record composes N-up sheets (2, 4 or 9 pages per sheet).
bool IsNupRecord(const PDEV* pdev);
// Bytes of a sheet as it is sent (sendPageFormat, a byte a pixel).
std::size_t SheetBytes(const PDEV* pdev);
