#include "palette_reduction.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace picture_art {
namespace {

constexpr std::size_t kPaletteSize = 256;

int Channel(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

int Distance(std::uint32_t a, std::uint32_t b) {
    const int dr = Channel(a, 16) - Channel(b, 16), dg = Channel(a, 8) - Channel(b, 8),
              db = Channel(a, 0) - Channel(b, 0);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db; // green counts most to the eye
}

} // namespace

IndexedPicture ReduceColours(const std::vector<std::uint32_t>& pixels) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : pixels)
        ++counts[p & 0xFFFFFF];
    std::vector<std::pair<std::size_t, std::uint32_t>> byUse;
    for (const auto& [colour, count] : counts)
        byUse.emplace_back(count, colour);
    // Most used first; equal counts in colour order, so the output is stable.
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    IndexedPicture out;
    for (std::size_t i = 0; i < std::min(byUse.size(), kPaletteSize); ++i)
        out.palette.push_back(byUse[i].second);
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    for (const auto& [colour, count] : counts) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < out.palette.size(); ++i)
            if (Distance(colour, out.palette[i]) < Distance(colour, out.palette[best]))
                best = i;
        nearest[colour] = static_cast<std::uint8_t>(best);
    }
    out.indices.reserve(pixels.size());
    for (std::uint32_t p : pixels)
        out.indices.push_back(nearest[p & 0xFFFFFF]);
    return out;
}

} // namespace picture_art
