// Halftoning of an 8-bit gray sheet into the image the JBIG encoder takes:
// 1 bit per pixel, or 2 bits per pixel at 1200 quality.
#pragma once

#include <platform/win_types.h>

#include <array>
#include <cstddef>
#include <functional>

constexpr LONG kQuality1200 = 1200;

// The 16 x 16 threshold matrix T, indexed [row][column].
extern const BYTE kHalftoneMatrix[16][16];
// The level table L: 2-bit code for the darkness value v of a 1200 pixel.
extern const std::array<BYTE, 256> kHalftoneLevels;

// Bytes the target of HalftoneImage must hold (and the caller must zero).
size_t HalftoneTargetBytes(LONG w, LONG h, LONG quality);

// Halftones w x h source bytes into the zeroed target; does nothing when a
// buffer is missing or a side is not positive.
void HalftoneImage(const BYTE* source, LONG w, LONG h, BYTE* target, LONG quality);

// Row y of an image that is not one block of bytes: its `w` bytes, made in
// `scratch` (w bytes, the calling thread's own) or found elsewhere.
using HalftoneRow = std::function<const BYTE*(LONG y, BYTE* scratch)>;
// HalftoneImage of the image those rows form; `threads` as many as it may use.
void HalftoneRows(const HalftoneRow& row, LONG w, LONG h, BYTE* target, LONG quality, unsigned threads);
