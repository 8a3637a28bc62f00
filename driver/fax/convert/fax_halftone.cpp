// The fax halftones: a 16 x 16 threshold matrix for standard, fine and photo,
// and for superfine a two-line matrix that turns each gray row into two fax
// rows of four darkness levels.
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/fax_halftone_matrices.h"
#include "convert/fax_image_ops.h"

namespace {

// Darkness 0..4 level 0, 5..18 level 1, 19..47 level 2, 48..255 level 3.
constexpr int kLevel1 = 5;
constexpr int kLevel2 = 19;
constexpr int kLevel3 = 48;

// Eight 0/1 bytes (first pixel in the lowest byte) to one fax byte, first
// pixel in the most significant bit.
inline std::uint8_t PackBits(const std::uint8_t* ones) {
    std::uint64_t v;
    std::memcpy(&v, ones, 8);
    return static_cast<std::uint8_t>((v * 0x8040201008040201ULL) >> 56);
}

void PackRow(const std::uint8_t* ones, std::size_t width, std::uint8_t* out) {
    for (std::size_t x = 0; x < width; x += 8) {
        out[x / 8] = PackBits(ones + x);
    }
}

// The matrix repeated across the width, row by row, so the per-pixel loops
// run over plain arrays; column x holds the matrix column (x ^ flip) % 16.
std::vector<std::uint8_t> Tiled(const std::uint8_t (&matrix)[16][16], std::size_t width, std::size_t flip = 0) {
    std::vector<std::uint8_t> tiled(16 * width);
    for (std::size_t y = 0; y < 16; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            tiled[y * width + x] = matrix[y][(x ^ flip) % 16];
        }
    }
    return tiled;
}

// Rows [0, rows) of the image, `row(y)` giving each, into the target.
template <class RowOf>
void ThresholdRows(RowOf row, std::size_t width, std::size_t rows, std::uint8_t* target) {
    const std::vector<std::uint8_t> tiled = Tiled(kThreshold, width);
    std::vector<std::uint8_t> ones(width);
    const std::size_t rowBytes = width / 8;
    for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict t = tiled.data() + (y % 16) * width;
        const std::uint8_t* __restrict p = row(y);
        std::uint8_t* __restrict o = ones.data();
        for (std::size_t x = 0; x < width; ++x) {
            o[x] = p[x] < t[x] ? 1 : 0;
        }
        PackRow(o, width, target + y * rowBytes);
    }
}

std::size_t ThresholdHalftone(const std::uint8_t* image, std::size_t width, std::size_t height,
                              std::uint8_t* target, std::size_t targetRows) {
    const std::size_t rows = std::min(height, targetRows);
    ThresholdRows([&](std::size_t y) { return image + y * width; }, width, rows, target);
    return rows;
}

// The two rows of one gray row, pixels from `from` on, one byte per pixel
// and then packed. `m` is the matrix row tiled in the SSE2 order (see below).
void TwoLineRowPortable(const std::uint8_t* p, const std::uint8_t* m, std::size_t from, std::size_t width,
                        std::uint8_t* lo, std::uint8_t* hi, std::uint8_t* loBits, std::uint8_t* hiBits) {
    for (std::size_t x = from; x < width; ++x) {
        auto sum = static_cast<std::uint16_t>(p[x] + m[x ^ 7]);
        auto d = static_cast<std::uint8_t>(p[x] == 0 ? 255 : 255 - (sum > 255 ? 255 : sum));
        lo[x] = ((d >= kLevel1 && d < kLevel2) || d >= kLevel3) ? 1 : 0;
        hi[x] = d >= kLevel2 ? 1 : 0;
    }
    PackRow(lo + from, width - from, loBits + from / 8);
    PackRow(hi + from, width - from, hiBits + from / 8);
}

#if defined(__SSE2__)

constexpr std::size_t kStep = 16;

// Reverses the pixel order within each group of eight, so that the byte mask
// of a step comes out with the group's first pixel in the high bit.
inline __m128i ReverseGroupsOf8(__m128i v) {
    v = _mm_shufflelo_epi16(v, 0x1B);
    v = _mm_shufflehi_epi16(v, 0x1B);
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

inline void Store16(std::uint8_t* out, int mask) {
    out[0] = static_cast<std::uint8_t>(mask);
    out[1] = static_cast<std::uint8_t>(mask >> 8);
}

// The levels through the saturated sum s = pixel + matrix, darkness 255 - s:
// the low row is s <= 207 or 236 < s <= 250, the high row s <= 236; a black
// pixel sets both.
std::size_t TwoLineRowSse2(const std::uint8_t* p, const std::uint8_t* m, std::size_t width, std::uint8_t* loBits,
                           std::uint8_t* hiBits) {
    static_assert(kLevel1 == 255 - 250 && kLevel2 == 255 - 236 && kLevel3 == 255 - 207);
    const __m128i zero = _mm_setzero_si128();
    const __m128i s250 = _mm_set1_epi8(static_cast<char>(250));
    const __m128i s236 = _mm_set1_epi8(static_cast<char>(236));
    const __m128i s207 = _mm_set1_epi8(static_cast<char>(207));
    std::size_t x = 0;
    for (; x + kStep <= width; x += kStep) {
        __m128i pixel = ReverseGroupsOf8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)));
        __m128i s = _mm_adds_epu8(pixel, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x)));
        __m128i black = _mm_cmpeq_epi8(pixel, zero);
        __m128i upTo250 = _mm_cmpeq_epi8(_mm_subs_epu8(s, s250), zero);
        __m128i upTo236 = _mm_cmpeq_epi8(_mm_subs_epu8(s, s236), zero);
        __m128i upTo207 = _mm_cmpeq_epi8(_mm_subs_epu8(s, s207), zero);
        __m128i high = _mm_or_si128(upTo236, black);
        __m128i low = _mm_or_si128(_mm_or_si128(_mm_andnot_si128(upTo236, upTo250), upTo207), black);
        Store16(loBits + x / 8, _mm_movemask_epi8(low));
        Store16(hiBits + x / 8, _mm_movemask_epi8(high));
    }
    return x;
}

#endif

std::size_t TwoLineHalftone(const std::uint8_t* image, std::size_t width, std::size_t height,
                            std::uint8_t* target, std::size_t targetRows) {
    // Each group of eight reversed, as the SSE2 step reads pixels.
    const std::vector<std::uint8_t> tiled = Tiled(kTwoLine, width, 7);
    std::vector<std::uint8_t> low(width);
    std::vector<std::uint8_t> high(width);
    std::vector<std::uint8_t> lastHigh(width / 8);
    const std::size_t rowBytes = width / 8;
    std::size_t written = 0;
    for (std::size_t y = 0; y < height && 2 * y < targetRows; ++y) {
        const std::uint8_t* m = tiled.data() + (y % 16) * width;
        const std::uint8_t* p = image + y * width;
        std::uint8_t* loBits = target + 2 * y * rowBytes;
        // A high row beyond the target is made aside and dropped.
        bool highFits = 2 * y + 1 < targetRows;
        std::uint8_t* hiBits = highFits ? loBits + rowBytes : lastHigh.data();
        std::size_t done = 0;
#if defined(__SSE2__)
        done = TwoLineRowSse2(p, m, width, loBits, hiBits);
#endif
        if (done < width) {
            TwoLineRowPortable(p, m, done, width, low.data(), high.data(), loBits, hiBits);
        }
        written = highFits ? 2 * y + 2 : 2 * y + 1;
    }
    return written;
}

} // namespace

void FaxHalftone(const std::uint8_t* image, std::size_t width, std::size_t height, std::uint8_t* target,
                 std::size_t targetRows, int resolutionIndex) {
    std::size_t written = resolutionIndex == 2 ? TwoLineHalftone(image, width, height, target, targetRows)
                                               : ThresholdHalftone(image, width, height, target, targetRows);
    std::memset(target + written * (width / 8), 0, (targetRows - written) * (width / 8));
}

void FaxHalftonePlaced(const GrayPlacement& page, std::size_t H, std::uint8_t* target) {
    std::vector<std::uint8_t> line(page.W);
    ThresholdRows(
        [&](std::size_t y) {
            page.Row(y, line.data());
            return line.data();
        },
        page.W, H, target);
}
