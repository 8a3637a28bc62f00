#include "convert/fax_image_ops.h"

#include <algorithm>
#include <cstring>

void GenerateDestGrayImg(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::uint8_t* page,
                         std::size_t W, std::size_t H) {
    std::size_t top = h < H ? (H - h) / 2 : 0;
    std::size_t left = w < W ? (W - w) / 2 : 0;
    std::size_t rows = std::min(h, H);
    std::size_t cols = std::min(w, W);
    // Every byte written once: white margins around the sheet's rows.
    std::memset(page, 255, top * W);
    for (std::size_t y = 0; y < rows; ++y) {
        std::uint8_t* line = page + (top + y) * W;
        std::memset(line, 255, left);
        std::memcpy(line + left, sheet + y * w, cols);
        std::memset(line + left + cols, 255, W - left - cols);
    }
    std::memset(page + (top + rows) * W, 255, (H - top - rows) * W);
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
