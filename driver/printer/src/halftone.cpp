#include "printer/halftone.h"

#include "core/run_parts.h"
#include "platform/system_info.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const BYTE kHalftoneMatrix[16][16] = {
    {6, 82, 233, 254, 251, 226, 70, 5, 7, 85, 235, 255, 252, 228, 73, 5},
    {55, 121, 165, 218, 211, 152, 114, 49, 57, 122, 167, 220, 213, 156, 115, 47},
    {199, 134, 105, 41, 27, 95, 126, 192, 202, 136, 107, 45, 31, 97, 123, 190},
    {243, 180, 18, 3, 1, 13, 172, 238, 244, 182, 19, 3, 1, 12, 170, 237},
    {248, 222, 65, 4, 10, 79, 232, 253, 250, 224, 67, 4, 9, 76, 230, 252},
    {208, 145, 109, 53, 62, 119, 162, 216, 210, 149, 112, 51, 59, 117, 159, 215},
    {22, 88, 131, 197, 206, 142, 102, 38, 24, 91, 128, 195, 204, 139, 100, 34},
    {2, 16, 177, 241, 247, 187, 21, 2, 1, 15, 175, 240, 245, 185, 20, 2},
    {7, 85, 235, 255, 252, 228, 73, 5, 6, 82, 233, 254, 251, 226, 70, 5},
    {57, 122, 167, 220, 213, 156, 115, 47, 55, 121, 165, 218, 211, 152, 114, 49},
    {202, 136, 107, 45, 31, 97, 123, 190, 199, 134, 105, 41, 27, 95, 126, 192},
    {244, 182, 19, 3, 1, 12, 170, 237, 243, 180, 18, 3, 1, 13, 172, 238},
    {250, 224, 67, 4, 9, 76, 230, 252, 248, 222, 65, 4, 10, 79, 232, 253},
    {210, 149, 112, 51, 59, 117, 159, 215, 208, 145, 109, 53, 62, 119, 162, 216},
    {24, 91, 128, 195, 204, 139, 100, 34, 22, 88, 131, 197, 206, 142, 102, 38},
    {1, 15, 175, 240, 245, 185, 20, 2, 2, 16, 177, 241, 247, 187, 21, 2},
};

namespace {

constexpr std::array<BYTE, 256> MakeLevels()
{
    std::array<BYTE, 256> levels{};
    for (int v = 1; v < 256; ++v) levels[v] = v < 24 ? 1 : v < 64 ? 2 : 3;
    return levels;
}
inline BYTE OneBit(BYTE s, BYTE t) { return s < t ? 1 : 0; }

inline BYTE TwoBitCode(BYTE s, BYTE t)
{
    const int v = s == 0 ? 255 : 255 - s - t;
    return kHalftoneLevels[v < 0 ? 0 : v];
}

// Sets the output bits of one pixel; the target is zeroed beforehand.
inline void PutPixel(BYTE* target, size_t k, BYTE s, BYTE t, bool twoBits)
{
    if (twoBits)
        target[k >> 2] |= static_cast<BYTE>(TwoBitCode(s, t) << (6 - 2 * (k & 3)));
    else
        target[k >> 3] |= static_cast<BYTE>(OneBit(s, t) << (7 - (k & 7)));
}

#if defined(__SSE2__)
constexpr std::array<BYTE, 256> MakeBitReversal()
{
    std::array<BYTE, 256> table{};
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) table[i] |= static_cast<BYTE>(0x80 >> b);
    return table;
}
constexpr std::array<BYTE, 256> kBitReversal = MakeBitReversal();
#endif

// Sixteen pixels that start a matrix period: two whole output bytes. This is
// most of a page's halftoning time, so it compares all sixteen at once where
// the processor can (bytes are compared as unsigned by flipping their top bit).
inline void OneBitBlock(const BYTE* s, const BYTE* t, BYTE* out)
{
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i pixels = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), flip);
    const __m128i thresholds = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)), flip);
    const int black = _mm_movemask_epi8(_mm_cmplt_epi8(pixels, thresholds)); // bit i: pixel i
    out[0] = kBitReversal[black & 0xFF];
    out[1] = kBitReversal[(black >> 8) & 0xFF];
#else
    for (int half = 0; half < 2; ++half) {
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i) byte |= static_cast<unsigned>(s[8 * half + i] < t[8 * half + i]) << (7 - i);
        out[half] = static_cast<BYTE>(byte);
    }
#endif
}

// Sixteen pixels that start a matrix period: four whole output bytes.
inline void TwoBitBlock(const BYTE* s, const BYTE* t, BYTE* out)
{
    for (int q = 0; q < 4; ++q) {
        unsigned byte = 0;
        for (int i = 0; i < 4; ++i) byte |= static_cast<unsigned>(TwoBitCode(s[4 * q + i], t[4 * q + i])) << (6 - 2 * i);
        out[q] = static_cast<BYTE>(byte);
    }
}

} // namespace

const std::array<BYTE, 256> kHalftoneLevels = MakeLevels();


size_t HalftoneTargetBytes(LONG w, LONG h, LONG quality)
{
    if (w <= 0 || h <= 0) return 0;
    const size_t bits = static_cast<size_t>(w) * static_cast<size_t>(h) * (quality == kQuality1200 ? 2 : 1);
    return (bits + 7) / 8;
}

namespace {

// The matrix column runs on across line ends, and so do the output bits: pixel
// k of the whole image (counted line by line) uses column k mod 16 and output
// bit k. Each line is done as a ragged head, whole 16-pixel periods, a tail.
// White gives no ink at any threshold, so a white line leaves its bits as the
// zeroed target has them: most lines of a page are white, and comparing them
// costs a fraction of halftoning them.
template <class RowOf>
void HalftoneLines(RowOf row, LONG w, LONG from, LONG to, BYTE* target, bool twoBits)
{
    const std::vector<BYTE> white(static_cast<size_t>(w), 255);
    size_t k = static_cast<size_t>(from) * static_cast<size_t>(w);
    for (LONG y = from; y < to; ++y) {
        const BYTE* t = kHalftoneMatrix[y & 15];
        const BYTE* line = row(y);
        if (std::memcmp(line, white.data(), white.size()) == 0) {
            k += white.size();
            continue;
        }
        LONG x = 0;
        for (; x < w && (k & 15) != 0; ++x, ++k) PutPixel(target, k, line[x], t[k & 15], twoBits);
        if (twoBits)
            for (; x + 16 <= w; x += 16, k += 16) TwoBitBlock(line + x, t, target + (k >> 2));
        else
            for (; x + 16 <= w; x += 16, k += 16) OneBitBlock(line + x, t, target + (k >> 3));
        for (; x < w; ++x, ++k) PutPixel(target, k, line[x], t[k & 15], twoBits);
    }
}

// A page this large is halftoned by several threads, in bands of whole
// 16-line groups: a band then starts on a whole output byte and on the
// matrix's first column, as the single pass reaches it, and no two bands
// share a byte. The drawing thread waits for the halftone, so it is shared.
constexpr size_t kParallelPixels = size_t{4} << 20;
constexpr unsigned kMaxHalftoneThreads = 4;
constexpr LONG kGroupLines = 16;

template <class RowOf>
void HalftoneBands(const RowOf& rowOf, LONG w, LONG h, BYTE* target, LONG quality, unsigned threads)
{
    const bool twoBits = quality == kQuality1200;
    const LONG groups = (h + kGroupLines - 1) / kGroupLines;
    unsigned n = 1;
    if (static_cast<size_t>(w) * static_cast<size_t>(h) >= kParallelPixels)
        n = std::clamp<unsigned>(threads, 1, std::min<unsigned>(kMaxHalftoneThreads, static_cast<unsigned>(groups)));
    RunParts(n, [&](unsigned i) {
        const LONG from = static_cast<LONG>(static_cast<long long>(groups) * i / n) * kGroupLines;
        const LONG to = std::min<LONG>(h, static_cast<LONG>(static_cast<long long>(groups) * (i + 1) / n) * kGroupLines);
        HalftoneLines(rowOf(), w, from, to, target, twoBits);
    });
}

} // namespace

void HalftoneImage(const BYTE* source, LONG w, LONG h, BYTE* target, LONG quality)
{
    if (source == nullptr || target == nullptr || w <= 0 || h <= 0) return;
    const auto lines = [&] { return [&](LONG y) { return source + static_cast<size_t>(y) * static_cast<size_t>(w); }; };
    HalftoneBands(lines, w, h, target, quality, GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

void HalftoneRows(const HalftoneRow& row, LONG w, LONG h, BYTE* target, LONG quality, unsigned threads)
{
    if (!row || target == nullptr || w <= 0 || h <= 0) return;
    // Each band's rows are made in a scratch line of its own.
    const auto lines = [&] {
        return [&row, scratch = std::vector<BYTE>(static_cast<size_t>(w))](LONG y) mutable {
            return row(y, scratch.data());
        };
    };
    HalftoneBands(lines, w, h, target, quality, threads);
}
