// The fast sharpening and two-line halftone against plain per-pixel versions
// of the same rules, on random images of every small width, so that the ends
// of the vector steps (odd widths, first and last rows and columns) are seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "convert/fax_halftone_matrices.h"
#include "convert/fax_image_ops.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Mostly near white, so that the 25-pixel mean falls on both sides of 245,
// with dark marks and the extremes 0 and 255. Paper is white with rare marks,
// so that whole white stretches sit beside marked ones.
Bytes RandomImage(std::mt19937& random, std::size_t w, std::size_t h, bool paper = false) {
    Bytes image(w * h);
    for (std::uint8_t& pixel : image) {
        if (paper) {
            pixel = random() % 64 == 0 ? static_cast<std::uint8_t>(random() % 256) : 255;
            continue;
        }
        switch (random() % 8) {
        case 0: pixel = static_cast<std::uint8_t>(random() % 256); break;
        case 1: pixel = random() % 2 == 0 ? 0 : 255; break;
        default: pixel = static_cast<std::uint8_t>(232 + random() % 24); break;
        }
    }
    return image;
}

Bytes ReferenceSharpen(const Bytes& src, std::size_t w, std::size_t h, const SharpenKernel& kernel) {
    Bytes out = src;
    for (std::size_t y = 2; y + 2 < h; ++y) {
        for (std::size_t x = 2; x + 2 < w; ++x) {
            int box = 0, sum = 0;
            for (std::size_t dy = 0; dy < 5; ++dy) {
                for (std::size_t dx = 0; dx < 5; ++dx) {
                    int v = src[(y + dy - 2) * w + x + dx - 2];
                    box += v;
                    sum += kernel.k[dy][dx] * v;
                }
            }
            out[y * w + x] = static_cast<std::uint8_t>(box >= 246 * 25 ? 255 : std::clamp(sum, 0, 255));
        }
    }
    return out;
}

// Darkness 255 - min(255, pixel + matrix), a black pixel 255; the low row
// shows levels 1 and 3, the high row levels 2 and 3.
Bytes ReferenceTwoLine(const Bytes& src, std::size_t w, std::size_t h, std::size_t targetRows) {
    Bytes fax(w / 8 * targetRows, 0);
    auto set = [&](std::size_t row, std::size_t x) { fax[row * (w / 8) + x / 8] |= 0x80 >> (x % 8); };
    for (std::size_t y = 0; y < h && 2 * y < targetRows; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            int pixel = src[y * w + x];
            int dark = pixel == 0 ? 255 : 255 - std::min(255, pixel + kTwoLine[y % 16][x % 16]);
            int level = dark >= 48 ? 3 : dark >= 19 ? 2 : dark >= 5 ? 1 : 0;
            if (level % 2 == 1) {
                set(2 * y, x);
            }
            if (level >= 2 && 2 * y + 1 < targetRows) {
                set(2 * y + 1, x);
            }
        }
    }
    return fax;
}

} // namespace

TEST(FaxConvertEquivalence, SharpeningMatchesThePlainSums) {
    std::mt19937 random(9);
    std::vector<std::size_t> widths;
    for (std::size_t w = 1; w <= 56; ++w) {
        widths.push_back(w);
    }
    widths.push_back(1728);
    for (std::size_t w : widths) {
        for (std::size_t h : {std::size_t{1}, std::size_t{4}, std::size_t{5}, 6 + random() % 8, std::size_t{40}}) {
            Bytes src = RandomImage(random, w, h, h == 40);
            Bytes out(w * h);
            sharpenImage<kSharpenSuperfine>(src.data(), out.data(), w, h);
            ASSERT_EQ(out, ReferenceSharpen(src, w, h, kSharpenSuperfine)) << "superfine " << w << " x " << h;
            sharpenImage<kSharpenStandard>(src.data(), out.data(), w, h);
            ASSERT_EQ(out, ReferenceSharpen(src, w, h, kSharpenStandard)) << "standard " << w << " x " << h;
        }
    }
}

TEST(FaxConvertEquivalence, TwoLineHalftoneMatchesThePlainLevels) {
    std::mt19937 random(2);
    for (std::size_t w = 8; w <= 72; w += 8) {
        std::size_t h = 17 + random() % 4; // past one matrix height
        Bytes src = RandomImage(random, w, h);
        // Low-value pixels as well, where the levels change.
        for (std::size_t i = 0; i < src.size(); i += 3) {
            src[i] = static_cast<std::uint8_t>(random() % 64);
        }
        for (std::size_t targetRows : {2 * h + 3, 2 * h, 2 * h - 1, h}) {
            Bytes fax(w / 8 * targetRows, 0xAA);
            FaxHalftone(src.data(), w, h, fax.data(), targetRows, 2);
            ASSERT_EQ(fax, ReferenceTwoLine(src, w, h, targetRows)) << w << " x " << h << " into " << targetRows;
        }
    }
}
