// The device modes the print benchmarks print with: A4 portrait with the
// default private part (the tests' fixture), with a text watermark where
// they ask for one.
#pragma once

#include "devmode_fixture.h"

#include <string>

namespace bench {

// A centred Arial watermark at 45 degrees.
inline void AddTextWatermark(devmode::PrinterDevmode& dm, const std::u16string& text, std::int16_t points) {
    using namespace devmode;
    Set(dm.watermark(), wm::Kind, wm::kKindText);
    Set(dm.watermark(), wm::Text, text);
    Set(dm.watermark(), wm::FontFace, std::u16string(u"Arial"));
    Set(dm.watermark(), wm::FontSize, points);
    Set(dm.watermark(), wm::Angle, 45);
    Set(dm.watermark(), wm::Position, wm::kPositionCentre);
}

} // namespace bench
