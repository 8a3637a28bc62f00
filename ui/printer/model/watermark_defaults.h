// The built-in watermark records, process-wide: rows 0 to 2 seed an empty
// watermark store, row 0 is also the "no watermark" record of the default
// device mode, rows 3 and 4 are the templates of a new text and a new bitmap
// watermark.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "devmode/devmode_layout.h"
#include "platform/win_types.h"

inline constexpr std::size_t kWatermarkDefaultRows = 5;

using WatermarkRecord = std::array<std::uint8_t, devmode::kWatermarkSize>;

// A copy of row `row` (0..4) as it stands now; a zero record for other rows.
WatermarkRecord WatermarkDefault(std::size_t row);

// Row 0 for the default device mode. While its name still reads
// "[No Watermark]" it is first renamed once per process to string 146 of
// `library` (at most 31 characters).
WatermarkRecord NoWatermarkRecord(HINSTANCE library);

// Localises the rows in place: a name "[No Watermark]" becomes string 146 and
// a name or text "<New>" string 5025 of `library` (at most 31 characters).
void LocaliseWatermarkDefaults(HINSTANCE library);

// The rows as built in (tests).
void ResetWatermarkDefaults();
