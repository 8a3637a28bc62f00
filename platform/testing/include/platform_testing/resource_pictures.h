// What a bitmap resource of a loaded library or program looks like, for
// tests that check a picture is drawn, not a flat fill or a number standing
// in for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/resources.h"

namespace platform_testing {

struct PictureSummary {
    bool found = false; // present and decodable
    LONG width = 0, height = 0;
    std::size_t pixels = 0;
    std::size_t colours = 0;    // distinct colours
    std::size_t mostCommon = 0; // pixels of the most used colour
    std::uint32_t mean = 0;     // 0xRRGGBB

    // Many colours, none covering half the picture: a placeholder held three
    // (its background, border and figures), its background nearly all.
    bool LooksDrawn() const { return colours >= 12 && mostCommon * 2 < pixels; }
};

// "N colours, the most used on M of P pixels", for a failed check.
std::ostream& operator<<(std::ostream& out, const PictureSummary& picture);

// Pixels as 0xRRGGBB, top row first.
PictureSummary SummarisePicture(LONG width, LONG height, const std::vector<std::uint32_t>& pixels);
// Bitmap `id` of `module`.
PictureSummary ReadResourcePicture(HMODULE module, UINT id);

} // namespace platform_testing
