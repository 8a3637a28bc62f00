#include "convert/fax_image_ops.h"

#include <algorithm>
#include <cstring>

GrayPlacement::GrayPlacement(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::size_t W, std::size_t H)
    : sheet(sheet), w(w), W(W), top(h < H ? (H - h) / 2 : 0), left(w < W ? (W - w) / 2 : 0), rows(std::min(h, H)),
      cols(std::min(w, W)) {}

void GrayPlacement::Row(std::size_t y, std::uint8_t* line) const {
    if (y < top || y >= top + rows) {
        std::memset(line, 255, W);
        return;
    }
    // White margins around the sheet's row.
    std::memset(line, 255, left);
    std::memcpy(line + left, sheet + (y - top) * w, cols);
    std::memset(line + left + cols, 255, W - left - cols);
}

void GenerateDestGrayImg(const std::uint8_t* sheet, std::size_t w, std::size_t h, std::uint8_t* page,
                         std::size_t W, std::size_t H) {
    const GrayPlacement placed(sheet, w, h, W, H);
    for (std::size_t y = 0; y < H; ++y) {
        placed.Row(y, page + y * W);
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
