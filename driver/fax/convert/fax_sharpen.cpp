// Sharpening, written so that the compiler keeps it in vector registers: the
// kernel's entries are constants, the 25-pixel mean comes from running
// column sums, and every row is one pass.
#include <cstring>
#include <utility>
#include <vector>

#include "convert/fax_image_ops.h"

namespace {

// Sums stay within 16 bits (at most 25 x 255 in magnitude); keeping every
// step 16-bit lets the compiler use twice the lanes.
using Sum16 = std::int16_t;

template <const SharpenKernel& K, int I>
inline Sum16 Tap(const std::uint8_t* const (&rows)[5], std::size_t x) {
    constexpr int dy = I / 5;
    constexpr int dx = I % 5;
    if constexpr (K.k[dy][dx] == 0) {
        return 0;
    } else {
        return static_cast<Sum16>(K.k[dy][dx] * rows[dy][x + dx - 2]);
    }
}

template <const SharpenKernel& K, int... I>
inline Sum16 KernelSum(const std::uint8_t* const (&rows)[5], std::size_t x, std::integer_sequence<int, I...>) {
    Sum16 sum = 0;
    ((sum = static_cast<Sum16>(sum + Tap<K, I>(rows, x))), ...);
    return sum;
}

} // namespace

template <const SharpenKernel& kernel>
void sharpenImage(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t height) {
    if (width < 5 || height < 5) {
        std::memcpy(target, source, width * height);
        return;
    }
    // The two-pixel border keeps the source.
    std::memcpy(target, source, 2 * width);
    std::memcpy(target + (height - 2) * width, source + (height - 2) * width, 2 * width);
    std::vector<std::uint16_t> column(width, 0);
    for (std::size_t r = 0; r < 5; ++r) {
        for (std::size_t x = 0; x < width; ++x) {
            column[x] = static_cast<std::uint16_t>(column[x] + source[r * width + x]);
        }
    }
    constexpr int kWhiteSum = 246 * 25; // mean above 245
    for (std::size_t y = 2; y + 2 < height; ++y) {
        if (y > 2) {
            const std::uint8_t* __restrict in = source + (y + 2) * width;
            const std::uint8_t* __restrict gone = source + (y - 3) * width;
            std::uint16_t* __restrict col = column.data();
            for (std::size_t x = 0; x < width; ++x) {
                col[x] = static_cast<std::uint16_t>(col[x] + in[x] - gone[x]);
            }
        }
        const std::uint8_t* const rows[5] = {source + (y - 2) * width, source + (y - 1) * width, source + y * width,
                                             source + (y + 1) * width, source + (y + 2) * width};
        const std::uint16_t* __restrict col = column.data();
        std::uint8_t* __restrict out = target + y * width;
        out[0] = rows[2][0];
        out[1] = rows[2][1];
        out[width - 2] = rows[2][width - 2];
        out[width - 1] = rows[2][width - 1];
        for (std::size_t x = 2; x + 2 < width; ++x) {
            auto box = static_cast<std::uint16_t>(col[x - 2] + col[x - 1] + col[x] + col[x + 1] + col[x + 2]);
            Sum16 s = KernelSum<kernel>(rows, x, std::make_integer_sequence<int, 25>{});
            s = s < 0 ? Sum16{0} : (s > 255 ? Sum16{255} : s);
            out[x] = static_cast<std::uint8_t>(box >= kWhiteSum ? 255 : s);
        }
    }
}

template void sharpenImage<kSharpenStandard>(const std::uint8_t*, std::uint8_t*, std::size_t, std::size_t);
template void sharpenImage<kSharpenSuperfine>(const std::uint8_t*, std::uint8_t*, std::size_t, std::size_t);
