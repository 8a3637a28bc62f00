// Interim: the few device-mode offsets the printer's device-mode hooks use,
// until the shared device-mode layout lands. Public fields count from the
// start of the device mode, private ones from the start of the private part.
#pragma once

#include <cstddef>

namespace devmode_offsets {

constexpr size_t kDevmodeSize = 5064;
constexpr size_t kPrivateStart = 220;

constexpr size_t dmPaperSize = 78;
constexpr size_t dmPaperLength = 80;
constexpr size_t dmPaperWidth = 82;
constexpr size_t dmDefaultSource = 88;

constexpr size_t Signature = kPrivateStart + 0;
constexpr size_t ColorMode = kPrivateStart + 4;
constexpr size_t Duplex = kPrivateStart + 6;
constexpr size_t ScaleRadio = kPrivateStart + 276; // 32-bit
constexpr size_t MultipleUp = kPrivateStart + 280;
constexpr size_t FeedOrient = kPrivateStart + 300;
constexpr size_t Thickness = kPrivateStart + 1952;
constexpr size_t Zoom = kPrivateStart + 1956;

} // namespace devmode_offsets
