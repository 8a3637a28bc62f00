// Offsets of the device-mode fields the change tracker compares: public
// fields from the start of DEVMODEW, private ones from the start of the
// private part.
#pragma once

#include <cstddef>

namespace printprops::tracked {

// DEVMODEW
constexpr std::size_t kOrientation = 76;
constexpr std::size_t kPaperSize = 78;
constexpr std::size_t kPaperLength = 80;
constexpr std::size_t kPaperWidth = 82;
constexpr std::size_t kCopies = 86;
constexpr std::size_t kPrintQuality = 90;
constexpr std::size_t kDuplex = 94;
constexpr std::size_t kCollate = 100;
constexpr std::size_t kMediaType = 196; // a DWORD; its low 16 bits come first

// PRIVDEVMODE
constexpr std::size_t kOpposite = 10;
constexpr std::size_t kMultipleUp = 280;
constexpr std::size_t kPageOrder = 282;
constexpr std::size_t kPageBorder = 284;
constexpr std::size_t kSourceTray = 296;
constexpr std::size_t kFeedOrient = 300;
constexpr std::size_t kTonerSavingMode = 1946;
constexpr std::size_t kRotate180 = 1948;
constexpr std::size_t kMirror = 1950;
constexpr std::size_t kThickness = 1952;
constexpr std::size_t kNegative = 1954;
constexpr std::size_t kZoom = 1956;
constexpr std::size_t kWatermarkData = 1960;

} // namespace printprops::tracked
