// Bidirectional ordering of a line of text: which characters need the
// complex path at all, their embedding levels, and the visual order of runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::engine {

// Characters drawn one glyph after another, left to right, as they are
// typed need neither shaping nor reordering. True when the line, read in a
// paragraph of the given direction, needs either.
bool NeedsComplexLayout(const std::vector<char32_t>& text, bool rightToLeft);

// True for characters whose glyphs depend on their neighbours (joining
// scripts, marks of complex scripts, bidirectional controls).
bool NeedsShaping(char32_t c);

// Embedding levels by the Unicode bidirectional algorithm for one line in a
// paragraph of the given direction (odd levels read right to left).
std::vector<std::uint8_t> BidiLevels(const std::vector<char32_t>& text, bool rightToLeft);

// The order in which runs of the given levels (in reading order) stand from
// left to right: every sequence at or above each odd level is reversed,
// highest levels first.
std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& runLevels);

} // namespace platform::engine
