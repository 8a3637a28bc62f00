// The guide's pictures as generated placeholders: each a plain colour with
// its resource name written on it, so that a person (and a test reading a
// pixel) tells them apart.
#pragma once

#include <array>
#include <cstdint>

namespace flipsheet_art {

struct Placeholder {
    const char* name;
    int width;
    int height;
    std::uint32_t rgb; // 0xRRGGBB
};

inline constexpr std::array<Placeholder, 9> kPlaceholders{{
    {"BACKGROUND", 477, 299, 0xDCE8F4},
    {"TITLE", 179, 26, 0xF8D880},
    {"STEP", 210, 177, 0xF0ECD0},
    {"BITMAP4", 250, 180, 0xD04040},
    {"BITMAP5", 250, 180, 0x40A040},
    {"BITMAP6", 250, 180, 0x4060D0},
    {"BITMAP13", 250, 180, 0xD09020},
    {"BITMAP14", 250, 180, 0x9040B0},
    {"BITMAP15", 250, 180, 0x209898},
}};

inline constexpr std::uint32_t ColourOf(const char* name) {
    for (const auto& p : kPlaceholders) {
        const char* a = p.name;
        const char* b = name;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == *b)
            return p.rgb;
    }
    return 0;
}

} // namespace flipsheet_art
