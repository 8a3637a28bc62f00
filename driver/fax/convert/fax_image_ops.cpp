#include "convert/fax_image_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

const SharpenKernel kSharpenStandard = {{
    {-1, 0, 0, 0, -1},
    {0, -1, 0, -1, 0},
    {0, 0, 9, 0, 0},
    {0, -1, 0, -1, 0},
    {-1, 0, 0, 0, -1},
}};

const SharpenKernel kSharpenSuperfine = {{
    {0, 0, 0, 0, 0},
    {0, -1, 0, -1, 0},
    {0, 0, 5, 0, 0},
    {0, -1, 0, -1, 0},
    {0, 0, 0, 0, 0},
}};

void GenerateDestGrayImg(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::uint8_t* page,
                         std::size_t W, std::size_t H) {
    std::memset(page, 255, W * H);
    std::size_t top = h < H ? (H - h) / 2 : 0;
    std::size_t left = w < W ? (W - w) / 2 : 0;
    std::size_t rows = std::min(h, H);
    std::size_t cols = std::min(w, W);
    for (std::size_t y = 0; y < rows; ++y) {
        std::memcpy(page + (top + y) * W + left, sheet + y * w, cols);
    }
}

bool Scale200x100(const std::uint8_t* source, std::size_t width, std::size_t height, std::uint8_t* target) {
    for (std::size_t j = 0; 2 * j < height; ++j) {
        std::size_t a = 2 * j;
        std::size_t b = a + 1;
        if (b == height) { // unpaired last row: with the row above it
            b = a;
            a = a > 0 ? a - 1 : a;
        }
        const std::uint8_t* ra = source + a * width;
        const std::uint8_t* rb = source + b * width;
        std::uint8_t* out = target + j * width;
        for (std::size_t x = 0; x < width; ++x) {
            out[x] = static_cast<std::uint8_t>((ra[x] + rb[x]) / 2);
        }
    }
    return true;
}

void sharpenImage(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t height,
                  const SharpenKernel& kernel) {
    std::memcpy(target, source, width * height);
    if (width < 5 || height < 5) {
        return;
    }
    struct Tap {
        std::ptrdiff_t offset;
        int weight;
    };
    std::vector<Tap> taps;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (int wgt = kernel.k[dy + 2][dx + 2]; wgt != 0) {
                taps.push_back({static_cast<std::ptrdiff_t>(dy) * static_cast<std::ptrdiff_t>(width) + dx, wgt});
            }
        }
    }
    // Column sums over the five rows around y, moved down one row at a time,
    // give the 25-pixel sum with five additions per pixel.
    std::vector<int> column(width, 0);
    std::vector<int> acc(width, 0);
    for (std::size_t r = 0; r < 5; ++r) {
        const std::uint8_t* row = source + r * width;
        for (std::size_t x = 0; x < width; ++x) {
            column[x] += row[x];
        }
    }
    const std::size_t first = 2;
    const std::size_t last = width - 3; // inclusive
    constexpr int kWhiteSum = 246 * 25; // mean above 245
    for (std::size_t y = 2; y + 2 < height; ++y) {
        if (y > 2) {
            const std::uint8_t* in = source + (y + 2) * width;
            const std::uint8_t* out = source + (y - 3) * width;
            for (std::size_t x = 0; x < width; ++x) {
                column[x] += in[x] - out[x];
            }
        }
        const std::uint8_t* centre = source + y * width;
        std::fill(acc.begin(), acc.end(), 0);
        for (const Tap& tap : taps) {
            const std::uint8_t* src = centre + tap.offset;
            for (std::size_t x = first; x <= last; ++x) {
                acc[x] += tap.weight * src[x];
            }
        }
        std::uint8_t* out = target + y * width;
        for (std::size_t x = first; x <= last; ++x) {
            int box = column[x - 2] + column[x - 1] + column[x] + column[x + 1] + column[x + 2];
            int s = std::clamp(acc[x], 0, 255);
            out[x] = static_cast<std::uint8_t>(box >= kWhiteSum ? 255 : s);
        }
    }
}
