// A picture's colours cut down to a palette of at most 256, so that the
// library holds 8-bit pictures a third of the 24-bit size.
#pragma once

#include <cstdint>
#include <vector>

namespace picture_art {

struct IndexedPicture {
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::vector<std::uint8_t> indices;  // one a pixel
};

// Exact when the picture has at most 256 colours; otherwise the most used
// colours, each pixel taking the nearest of them.
IndexedPicture ReduceColours(const std::vector<std::uint32_t>& pixels);

} // namespace picture_art
