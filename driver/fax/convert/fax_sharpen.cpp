// Sharpening. Rows wide enough for a 16-pixel step take the SSE2 path; the
// portable path serves narrow images and machines without SSE2, and the two
// give the same bytes.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/fax_image_ops.h"

namespace {

// Sums stay within 16 bits (at most 25 x 255 in magnitude); keeping every
// step 16-bit lets the compiler use twice the lanes.
using Sum16 = std::int16_t;

constexpr int kWhiteSum = 246 * 25; // mean above 245

using Rows = const std::uint8_t* const (&)[5];

template <const SharpenKernel& K, int I>
inline Sum16 Tap(Rows rows, std::size_t x) {
    constexpr int dy = I / 5;
    constexpr int dx = I % 5;
    if constexpr (K.k[dy][dx] == 0) {
        return 0;
    } else {
        return static_cast<Sum16>(K.k[dy][dx] * rows[dy][x + dx - 2]);
    }
}

template <const SharpenKernel& K, int... I>
inline Sum16 KernelSum(Rows rows, std::size_t x, std::integer_sequence<int, I...>) {
    Sum16 sum = 0;
    ((sum = static_cast<Sum16>(sum + Tap<K, I>(rows, x))), ...);
    return sum;
}

// The inner pixels of every row, the 25-pixel mean from running column sums.
template <const SharpenKernel& kernel>
void SharpenPortable(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t height) {
    std::vector<std::uint16_t> column(width, 0);
    for (std::size_t r = 0; r < 5; ++r) {
        for (std::size_t x = 0; x < width; ++x) {
            column[x] = static_cast<std::uint16_t>(column[x] + source[r * width + x]);
        }
    }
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
        for (std::size_t x = 2; x + 2 < width; ++x) {
            auto box = static_cast<std::uint16_t>(col[x - 2] + col[x - 1] + col[x] + col[x + 1] + col[x + 2]);
            Sum16 s = KernelSum<kernel>(rows, x, std::make_integer_sequence<int, 25>{});
            s = s < 0 ? Sum16{0} : (s > 255 ? Sum16{255} : s);
            out[x] = static_cast<std::uint8_t>(box >= kWhiteSum ? 255 : s);
        }
    }
}

#if defined(__SSE2__)

constexpr std::size_t kStep = 16;

// The white test on bytes: the 25 pixels reach kWhiteSum exactly when their
// darkness (255 - pixel) adds up to at most kMaxDarkness, and a saturating
// byte sum of darkness stays at or below that bound exactly when the true sum
// does.
constexpr int kMaxDarkness = 25 * 255 - kWhiteSum;
static_assert(kMaxDarkness < 255);

inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Darkness of the five pixels x-2..x+2 of a row, for 16 pixels from x.
inline __m128i RowDarkness(const std::uint8_t* row, std::size_t x) {
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i sum = _mm_xor_si128(Load(row + x - 2), ones);
    for (int dx = -1; dx <= 2; ++dx) {
        sum = _mm_adds_epu8(sum, _mm_xor_si128(Load(row + x + dx), ones));
    }
    return sum;
}

template <const SharpenKernel& K, int I>
inline void AddTap(Rows rows, std::size_t x, __m128i& low, __m128i& high) {
    constexpr int dy = I / 5;
    constexpr int dx = I % 5;
    constexpr int k = K.k[dy][dx];
    if constexpr (k != 0) {
        const __m128i zero = _mm_setzero_si128();
        __m128i v = Load(rows[dy] + x + dx - 2);
        __m128i vl = _mm_unpacklo_epi8(v, zero);
        __m128i vh = _mm_unpackhi_epi8(v, zero);
        if constexpr (k == -1) {
            low = _mm_sub_epi16(low, vl);
            high = _mm_sub_epi16(high, vh);
        } else if constexpr (k == 1) {
            low = _mm_add_epi16(low, vl);
            high = _mm_add_epi16(high, vh);
        } else {
            const __m128i weight = _mm_set1_epi16(static_cast<short>(k));
            low = _mm_add_epi16(low, _mm_mullo_epi16(vl, weight));
            high = _mm_add_epi16(high, _mm_mullo_epi16(vh, weight));
        }
    }
}

// The kernel on 16 pixels from x, clamped to 0..255 by the saturating pack.
template <const SharpenKernel& K, int... I>
inline __m128i KernelStep(Rows rows, std::size_t x, std::integer_sequence<int, I...>) {
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    (AddTap<K, I>(rows, x, low, high), ...);
    return _mm_packus_epi16(low, high);
}

// Each row's five-pixel darkness is made once, into a ring of five rows, and
// the 25-pixel test adds the ring's rows.
template <const SharpenKernel& kernel>
void SharpenSse2(const std::uint8_t* source, std::uint8_t* target, std::size_t width, std::size_t height) {
    const std::size_t lastStep = width - 2 - kStep; // the last step overlaps the one before it
    std::vector<std::uint8_t> ring(5 * width);
    auto darkness = [&](std::size_t r) {
        std::uint8_t* d = ring.data() + (r % 5) * width;
        const std::uint8_t* row = source + r * width;
        for (std::size_t x = 2;; x = std::min(x + kStep, lastStep)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), RowDarkness(row, x));
            if (x == lastStep) {
                break;
            }
        }
    };
    for (std::size_t r = 0; r < 4; ++r) {
        darkness(r);
    }
    const __m128i maxDarkness = _mm_set1_epi8(static_cast<char>(kMaxDarkness));
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t y = 2; y + 2 < height; ++y) {
        darkness(y + 2);
        const std::uint8_t* const rows[5] = {source + (y - 2) * width, source + (y - 1) * width, source + y * width,
                                             source + (y + 1) * width, source + (y + 2) * width};
        std::uint8_t* out = target + y * width;
        for (std::size_t x = 2;; x = std::min(x + kStep, lastStep)) {
            __m128i dark = Load(ring.data() + x);
            for (std::size_t r = 1; r < 5; ++r) {
                dark = _mm_adds_epu8(dark, Load(ring.data() + r * width + x));
            }
            __m128i white = _mm_cmpeq_epi8(_mm_subs_epu8(dark, maxDarkness), zero);
            // Most of a fax page is paper: all-white steps skip the kernel.
            if (_mm_movemask_epi8(white) != 0xFFFF) {
                white = _mm_or_si128(white, KernelStep<kernel>(rows, x, std::make_integer_sequence<int, 25>{}));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), white);
            if (x == lastStep) {
                break;
            }
        }
    }
}

#endif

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
    for (std::size_t y = 2; y + 2 < height; ++y) {
        const std::uint8_t* in = source + y * width;
        std::uint8_t* out = target + y * width;
        out[0] = in[0];
        out[1] = in[1];
        out[width - 2] = in[width - 2];
        out[width - 1] = in[width - 1];
    }
#if defined(__SSE2__)
    if (width >= kStep + 4) {
        SharpenSse2<kernel>(source, target, width, height);
        return;
    }
#endif
    SharpenPortable<kernel>(source, target, width, height);
}

template void sharpenImage<kSharpenStandard>(const std::uint8_t*, std::uint8_t*, std::size_t, std::size_t);
template void sharpenImage<kSharpenSuperfine>(const std::uint8_t*, std::uint8_t*, std::size_t, std::size_t);
