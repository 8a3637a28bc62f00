// The engine's block transfers: EngBitBlt with every ROP4 over source,
// pattern and mask, EngCopyBits, EngPaint, and painting through a mix.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

// SSSE3 is chosen at run time, so the build needs no processor flags.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZERUV_GRAY_SSSE3 1
#include <tmmintrin.h>
#endif

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// Bits of a ROP3 are indexed 4·pattern + 2·source + destination, so shifting by 2 pairs each
// source-clear bit (mask 0x33) with its source-set twin; any difference means the result depends
// on the source. For 0xCC, (0x33 ^ 0xCC) & 0x33 = 0x33 (uses source); for 0xF0, (0x3C ^ 0xF0) &
// 0x33 = 0 (does not).
bool UsesSource(ULONG rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
// The same test with a shift of 4 pairs pattern-clear bits (mask 0x0F) with pattern-set ones: 0xF0
// gives 0x0F, 0xCC gives (0x0C ^ 0xCC) & 0x0F = 0.
bool UsesPattern(ULONG rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// Works on whole pixel values bit by bit, so negations set bits above the pixel's width; callers
// mask the result with the format's pixel mask.
inline ULONG Rop3(ULONG rop, ULONG p, ULONG s, ULONG d) {
    switch (rop) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x33: return ~s;
    case 0x55: return ~d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xAA: return d;
    default: break;
    }
    // The general case ORs one minterm per set ROP bit: for 0x5A the bits 0x40, 0x10, 0x08 and
    // 0x02 give p&s&~d | p&~s&~d | ~p&s&d | ~p&~s&d, which reduces to p ^ d, the same as its
    // shortcut above.
    ULONG r = 0;
    if (rop & 0x80) r |= p & s & d;
    if (rop & 0x40) r |= p & s & ~d;
    if (rop & 0x20) r |= p & ~s & d;
    if (rop & 0x10) r |= p & ~s & ~d;
    if (rop & 0x08) r |= ~p & s & d;
    if (rop & 0x04) r |= ~p & s & ~d;
    if (rop & 0x02) r |= ~p & ~s & d;
    if (rop & 0x01) r |= ~p & ~s & ~d;
    return r;
}

// Swaps inverted edges so left <= right and top <= bottom; the clipping below assumes this.
RECTL Ordered(const RECTL& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// The part of the target whose source pixels (at offset `at` for the
// target's top-left corner) lie inside `src`.
RECTL SourceLimit(const RECTL& trg, const SURFOBJ* src, const POINTL& at) {
    // Target x whose source column is 0: with the target at 100 and the source point at 20, source
    // columns 0..49 of a 50-wide source land on target 80..130. The 64-bit sums are clamped back
    // into LONG range.
    int64_t l = static_cast<int64_t>(trg.left) - at.x, t = static_cast<int64_t>(trg.top) - at.y;
    auto clampL = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clampL(l), clampL(t), clampL(l + src->sizlBitmap.cx), clampL(t + src->sizlBitmap.cy)};
}

} // namespace

// Compares the byte ranges the two surfaces' pixels occupy; min and max handle bottom-up surfaces
// with a negative lDelta, and |lDelta| is added so the last row is included. A null surface never
// overlaps.
bool Overlaps(const SURFOBJ* a, const SURFOBJ* b) {
    if (!a || !b) return false;
    auto span = [](const SURFOBJ* s) {
        const BYTE* p0 = static_cast<const BYTE*>(s->pvScan0);
        const BYTE* p1 = p0 + static_cast<std::ptrdiff_t>(s->sizlBitmap.cy - 1) * s->lDelta;
        return std::pair{std::min(p0, p1), std::max(p0, p1) + std::abs(s->lDelta)};
    };
    auto [a0, a1] = span(a);
    auto [b0, b1] = span(b);
    return a0 < b1 && b0 < a1;
}

namespace {

// A private copy of a surface's pixels, for blits whose source and target share memory.
struct SurfaceCopy {
    std::vector<BYTE> bits;
    SURFOBJ so{};
    // Rows are copied through ScanLine, so the copy is always top-down with a positive delta
    // whatever the source's orientation; so points into bits and is only usable while this object
    // lives.
    explicit SurfaceCopy(const SURFOBJ* src) : so(*src) {
        LONG delta = std::abs(src->lDelta);
        bits.resize(static_cast<size_t>(delta) * src->sizlBitmap.cy);
        for (LONG y = 0; y < src->sizlBitmap.cy; ++y)
            std::memcpy(bits.data() + static_cast<size_t>(y) * delta, ScanLine(src, y), delta);
        so.pvScan0 = bits.data();
        so.pvBits = bits.data();
        so.lDelta = delta;
    }
};

// RGB rows onto the gray page, the hot loop of page-sized image copies:
// weighted channels come from tables, four pixels per round.
struct GrayTables {
    // The weights 77 + 151 + 28 sum to 256, so the >> 8 keeps grays in 0..255: white gives 256·255
    // >> 8 = 255.
    uint16_t r[256], g[256], b[256];
    GrayTables() {
        for (unsigned i = 0; i < 256; ++i) r[i] = static_cast<uint16_t>(77 * i), g[i] = static_cast<uint16_t>(151 * i),
                                           b[i] = static_cast<uint16_t>(28 * i);
    }
};
const GrayTables kGray;

// Step is the bytes per pixel (3 or 4); each pixel's bytes are blue, green, red from its start.
// Four pixels per round, then the remainder one at a time.
template <int Step>
void GrayRowPortable(const BYTE* __restrict in, BYTE* __restrict out, LONG w) {
    LONG i = 0;
    for (; i + 4 <= w; i += 4, in += 4 * Step) {
        out[i] = static_cast<BYTE>((kGray.r[in[2]] + kGray.g[in[1]] + kGray.b[in[0]]) >> 8);
        out[i + 1] = static_cast<BYTE>((kGray.r[in[Step + 2]] + kGray.g[in[Step + 1]] + kGray.b[in[Step]]) >> 8);
        out[i + 2] =
            static_cast<BYTE>((kGray.r[in[2 * Step + 2]] + kGray.g[in[2 * Step + 1]] + kGray.b[in[2 * Step]]) >> 8);
        out[i + 3] =
            static_cast<BYTE>((kGray.r[in[3 * Step + 2]] + kGray.g[in[3 * Step + 1]] + kGray.b[in[3 * Step]]) >> 8);
    }
    for (; i < w; ++i, in += Step) out[i] = static_cast<BYTE>((kGray.r[in[2]] + kGray.g[in[1]] + kGray.b[in[0]]) >> 8);
}

#ifdef ZERUV_GRAY_SSSE3
// Byte shuffles that spread one channel of 8 packed 24-bit pixels into 16-bit
// lanes: for each half of a 16-pixel block and each channel, one mask for each
// of the two 16-byte loads the half's 24 bytes straddle (-128 = zero).
struct GrayShuffles {
    // Indexed by half, channel, load; odd bytes of each lane are always zero so each channel value
    // becomes a 16-bit word.
    alignas(16) int8_t mask[2][3][2][16];
    constexpr GrayShuffles() : mask{} {
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 8; ++k) {
                    // Byte of the pixel's channel, counted from the first load the half uses.
                    int at = (half == 0 ? 0 : 8) + 3 * k + c;
                    for (int load = 0; load < 2; ++load) {
                        int index = at - 16 * load;
                        // A -128 index sets the top bit, which makes the byte shuffle write zero,
                        // so OR-ing the two loads' shuffles takes each byte from whichever load
                        // holds it.
                        mask[half][c][load][2 * k] = static_cast<int8_t>(index >= 0 && index < 16 ? index : -128);
                        mask[half][c][load][2 * k + 1] = -128;
                    }
                }
    }
};
constexpr GrayShuffles kShuffles;

// Half 0 is passed the first two loads, half 1 the last two, matching the mask offsets above.
__attribute__((target("ssse3"))) inline __m128i Channel(__m128i first, __m128i second, int half, int c) {
    const auto* m = kShuffles.mask[half][c];
    return _mm_or_si128(_mm_shuffle_epi8(first, _mm_load_si128(reinterpret_cast<const __m128i*>(m[0]))),
                        _mm_shuffle_epi8(second, _mm_load_si128(reinterpret_cast<const __m128i*>(m[1]))));
}

// (77 R + 151 G + 28 B) >> 8 of 8 pixels; the sum stays below 2^16.
__attribute__((target("ssse3"))) inline __m128i GrayHalf(__m128i first, __m128i second, int half) {
    // Channel 0 is the blue byte. At most 256·255 = 65280 per lane, so unsigned 16-bit lanes do
    // not wrap and the logical shift is exact.
    __m128i sum = _mm_mullo_epi16(Channel(first, second, half, 0), _mm_set1_epi16(28));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(Channel(first, second, half, 1), _mm_set1_epi16(151)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(Channel(first, second, half, 2), _mm_set1_epi16(77)));
    return _mm_srli_epi16(sum, 8);
}

// 16 pixels per step from three loads; returns the pixels done.
__attribute__((target("ssse3"))) LONG GrayRow24Ssse3(const BYTE* in, BYTE* out, LONG w) {
    LONG i = 0;
    // Only whole 16-pixel blocks (48 bytes, three exact loads) are done here, so no load reads
    // past the row; the caller finishes the rest.
    for (; i + 16 <= w; i += 16, in += 48) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        // Each half gives 8 words at most 255, so the saturating pack only narrows them to bytes.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(GrayHalf(a, b, 0), GrayHalf(b, c, 1)));
    }
    return i;
}

// The processor check runs once; the static's initialisation is thread-safe.
bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

// SIMD does the whole blocks when present and the portable loop resumes at pixel done: for w = 37,
// 32 pixels by SSSE3, then one unrolled round of 4 and 1 single pixel.
void GrayRow24(const BYTE* in, BYTE* out, LONG w) {
    LONG done = 0;
#ifdef ZERUV_GRAY_SSSE3
    if (HasSsse3()) done = GrayRow24Ssse3(in, out, w);
#endif
    GrayRowPortable<3>(in + static_cast<std::ptrdiff_t>(done) * 3, out + done, w - done);
}

} // namespace

// Writes 4-byte pixels. The coverage pointer is offset by -left so cover[x] is indexed by surface
// x. Zero coverage leaves the pixel; each of the low three bytes moves toward the colour, the
// fourth is untouched.
void BlendCoverage(const SURFOBJ* pso, const std::vector<RECTL>& clip, LONG left, LONG top, const GreyGlyph& glyph,
                   ULONG color) {
    const RECTL area{left, top, left + glyph.width, top + glyph.height};
    for (const RECTL& c : clip) {
        RECTL r = Intersect(c, area);
        for (LONG y = r.top; y < r.bottom; ++y) {
            BYTE* line = ScanLine(pso, y);
            const BYTE* cover = glyph.coverage.data() + static_cast<std::ptrdiff_t>(y - top) * glyph.width - left;
            for (LONG x = r.left; x < r.right; ++x) {
                const unsigned a = cover[x];
                if (!a)
                    continue;
                BYTE* p = line + static_cast<std::ptrdiff_t>(x) * 4;
                // Each channel moves toward the text's colour by the coverage, its bytes low first.
                for (int k = 0; k < 3; ++k) {
                    const unsigned fg = (color >> (8 * k)) & 0xFF, bg = p[k];
                    // Rounded blend: coverage 128 of 255 over 0 gives (32640 + 127) / 255 = 128.
                    p[k] = static_cast<BYTE>((fg * a + bg * (255 - a) + 127) / 255);
                }
            }
        }
    }
}

// Coverage is a 1-bit mask, most significant bit leftmost, when cov.bits, else one byte per pixel.
// A mix outside R2 codes 1..16 is treated as a copy.
void PaintCoverage(const SURFOBJ* pso, const std::vector<RECTL>& clip, const Coverage& cov,
                   const BrushPixels& brush, MIX mix) {
    ULONG rop2 = mix & 0xFF, pm = PixelMask(pso->iBitmapFormat);
    if (rop2 < 1 || rop2 > 16) rop2 = R2_COPYPEN;
    // Text and filled shapes are mostly one solid colour copied onto the
    // 8-bit page: those pixels are set in place, nothing read back.
    const bool direct = brush.solid && rop2 == R2_COPYPEN && pso->iBitmapFormat == BMF_8BPP;
    const BYTE colour = static_cast<BYTE>(brush.color & pm);
    // So are text on windows' 32-bit pictures: its pixels' bytes, low first.
    const bool direct32 = brush.solid && rop2 == R2_COPYPEN && pso->iBitmapFormat == BMF_32BPP;
    const ULONG pixel = brush.color & pm;
    const BYTE pixelBytes[4] = {static_cast<BYTE>(pixel), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel >> 16),
                                static_cast<BYTE>(pixel >> 24)};
    RECTL area{cov.left, cov.top, cov.left + cov.width, cov.top + cov.height};
    std::vector<ULONG> row;
    for (const RECTL& c : clip) {
        RECTL r = Intersect(c, area);
        if (IsEmpty(r)) continue;
        LONG w = r.right - r.left;
        // Coverage column of r.left; mask indexes below are counted from the coverage's own left
        // edge.
        const LONG from = r.left - cov.left;
        if (!direct && !direct32) row.resize(w);
        for (LONG y = r.top; y < r.bottom; ++y) {
            const BYTE* mask = cov.data + static_cast<std::ptrdiff_t>(y - cov.top) * cov.stride;
            if (direct32) {
                BYTE* line = ScanLine(pso, y) + static_cast<std::ptrdiff_t>(r.left) * 4;
                auto set = [&](LONG i) { std::memcpy(line + static_cast<std::ptrdiff_t>(i) * 4, pixelBytes, 4); };
                if (!cov.bits) {
                    for (LONG i = 0; i < w; ++i)
                        if (mask[from + i]) set(i);
                    continue;
                }
                // Glyphs: a mask byte at a time, cut to the columns shown,
                // visiting only its set bits.
                const LONG end = from + w;
                // Only the mask bytes holding columns from..end-1 are visited. With from 3 and w
                // 10 (end 13), byte 0 is cut to 0xFF >> 3 (columns 3..7) and byte 1 to 0xF8
                // (columns 8..12).
                for (LONG byte = from >> 3; byte <= (end - 1) >> 3; ++byte) {
                    const LONG first = byte * 8;
                    unsigned b = mask[byte];
                    if (first < from) b &= 0xFFu >> (from - first);
                    if (first + 8 > end) b &= (0xFFu << (first + 8 - end)) & 0xFFu;
                    while (b) {
                        // Leading zeros of the byte give the leftmost set bit's column within it;
                        // the bit is cleared after drawing so the loop stops when none remain.
                        const int k = std::countl_zero(static_cast<BYTE>(b));
                        set(first + k - from);
                        b &= ~(0x80u >> k);
                    }
                }
                continue;
            }
            if (direct) {
                BYTE* line = ScanLine(pso, y) + r.left;
                if (cov.bits) {
                    // Glyphs: whole mask bytes at a time where they line up,
                    // empty ones skipped.
                    for (LONG i = 0; i < w;) {
                        const LONG x = from + i;
                        // Columns not on a mask byte boundary, or the last fewer than 8, go pixel
                        // by pixel.
                        if ((x & 7) != 0 || i + 8 > w) {
                            if (cov.Covered(mask, x)) line[i] = colour;
                            ++i;
                            continue;
                        }
                        // x is a multiple of 8 here, so this byte covers exactly columns i..i+7:
                        // full bytes are one memset, empty ones skipped.
                        const BYTE b = mask[x >> 3];
                        if (b == 0xFF) {
                            std::memset(line + i, colour, 8);
                        } else if (b != 0) {
                            for (int k = 0; k < 8; ++k) {
                                if (b & (0x80 >> k)) line[i + k] = colour;
                            }
                        }
                        i += 8;
                    }
                } else {
                    // A select the compiler turns into whole vectors: a text
                    // line's coverage spans the page.
                    const BYTE* m = mask + from;
                    // Uncovered pixels are rewritten with their own value, keeping the loop free
                    // of branches.
                    for (LONG i = 0; i < w; ++i) line[i] = m[i] ? colour : line[i];
                }
                continue;
            }
            // General path: read the row, apply the mix only to covered pixels the brush draws,
            // and write the row back only if one changed.
            ReadPixels(pso, r.left, y, w, row.data());
            bool touched = false;
            for (LONG i = 0; i < w; ++i) {
                if (!cov.Covered(mask, from + i)) continue;
                bool draw;
                ULONG p = brush.At(r.left + i, y, draw);
                if (!draw) continue;
                row[i] = Rop2(rop2, p, row[i]) & pm;
                touched = true;
            }
            if (touched) WritePixels(pso, r.left, y, w, row.data());
        }
    }
}

// Empty or inverted rectangles are skipped; a solid copy onto 8-bit pixels is a memset per row,
// every other case reads and combines pixel by pixel.
void PaintRects(const SURFOBJ* pso, const std::vector<RECTL>& rects, const BrushPixels& brush, MIX mix) {
    ULONG rop2 = mix & 0xFF, pm = PixelMask(pso->iBitmapFormat);
    if (rop2 < 1 || rop2 > 16) rop2 = R2_COPYPEN;
    std::vector<ULONG> row;
    for (const RECTL& r : rects) {
        LONG w = r.right - r.left;
        if (w <= 0 || r.bottom <= r.top) continue;
        if (brush.solid && rop2 == R2_COPYPEN && pso->iBitmapFormat == BMF_8BPP) {
            for (LONG y = r.top; y < r.bottom; ++y) std::memset(ScanLine(pso, y) + r.left, brush.color & 0xFF, w);
            continue;
        }
        UpdateRect(pso, r, row, [&](LONG x, LONG y, ULONG& out) {
            bool draw;
            ULONG p = brush.At(x, y, draw);
            if (draw) out = Rop2(rop2, p, out) & pm;
        });
    }
}

} // namespace platform::engine

using namespace platform::engine;

// The ROP4's low byte is the ROP3 used where the mask pixel is set, the high byte where it is
// clear; a mask is needed only when they differ. 0xCCCC is a plain source copy with no mask or
// pattern.
BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    ULONG fg = rop4 & 0xFF, bg = (rop4 >> 8) & 0xFF;
    bool needMask = fg != bg, needSrc = UsesSource(fg) || UsesSource(bg), needPat = UsesPattern(fg) || UsesPattern(bg);
    // A surface or point is required only when the ROPs use it, and a mask must be 1 bit per
    // pixel.
    if (!IsDrawable(psoTrg) || !prclTrg || (needSrc && (!IsDrawable(psoSrc) || !pptlSrc)) ||
        (needMask && (!IsDrawable(psoMask) || psoMask->iBitmapFormat != BMF_1BPP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BrushPixels brush;
    if (needPat && !RealizeForEngine(pbo, psoTrg, pptlBrush, brush)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL trg = Ordered(*prclTrg);
    // The drawn area is cut to the target surface, then to the target pixels whose source and mask
    // pixels exist.
    RECTL bounds = Intersect(trg, SurfaceRect(psoTrg));
    // Offsets from target to source and mask; 64-bit so that wild inputs cannot overflow.
    struct Offset {
        int64_t x = 0, y = 0;
    } srcAt, maskAt;
    if (needSrc) {
        srcAt = {static_cast<int64_t>(pptlSrc->x) - trg.left, static_cast<int64_t>(pptlSrc->y) - trg.top};
        bounds = Intersect(bounds, SourceLimit(trg, psoSrc, *pptlSrc));
    }
    if (needMask) {
        // Without a mask point the mask is aligned like the source, or at its origin when there is
        // no source point either.
        POINTL m = pptlMask ? *pptlMask : (pptlSrc ? *pptlSrc : POINTL{0, 0});
        maskAt = {static_cast<int64_t>(m.x) - trg.left, static_cast<int64_t>(m.y) - trg.top};
        bounds = Intersect(bounds, SourceLimit(trg, psoMask, m));
    }
    std::vector<RECTL> rects;
    if (!ClipRects(pco, bounds, rects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Nothing visible is success with nothing drawn.
    if (rects.empty()) return TRUE;

    std::unique_ptr<SurfaceCopy> srcCopy;
    // Rows are read from the source while earlier rows of the target are already written; shared
    // memory would feed written pixels back in, so the source is copied first.
    if (needSrc && Overlaps(psoSrc, psoTrg)) {
        srcCopy = std::make_unique<SurfaceCopy>(psoSrc);
        psoSrc = &srcCopy->so;
    }
    ULONG dstFormat = psoTrg->iBitmapFormat, pm = PixelMask(dstFormat);
    // Converts source pixels to the target's format through the caller's translation; without a
    // source it converts between the same format.
    PixelConverter conv(needSrc ? psoSrc->iBitmapFormat : dstFormat, dstFormat, pxlo);
    // Straight copies between surfaces of one whole-byte format move whole rows.
    const ULONG rowCopyBytes = needSrc && !needMask && fg == 0xCC && psoSrc->iBitmapFormat == dstFormat &&
                                       conv.IsIdentity() &&
                                       (dstFormat == BMF_8BPP || dstFormat == BMF_24BPP || dstFormat == BMF_32BPP)
                                   ? BitsPerPixel(dstFormat) / 8
                                   : 0;
    // A solid pattern copy writes one colour: no pixel is read back.
    const bool solidFill = !needMask && !needSrc && fg == 0xF0 && brush.solid;
    std::vector<ULONG> s, d, m;
    for (const RECTL& r : rects) {
        LONG w = r.right - r.left;
        // A solid fill of a non-8-bit surface builds one row of the colour per rectangle and
        // writes it on every line.
        if (solidFill && dstFormat != BMF_8BPP) d.assign(w, brush.color & pm);
        for (LONG y = r.top; y < r.bottom; ++y) {
            // Narrowing is in range: bounds keeps every target pixel inside the source.
            LONG sx = static_cast<LONG>(r.left + srcAt.x), sy = static_cast<LONG>(y + srcAt.y);
            if (rowCopyBytes) {
                std::memcpy(ScanLine(psoTrg, y) + static_cast<std::ptrdiff_t>(r.left) * rowCopyBytes,
                            ScanLine(psoSrc, sy) + static_cast<std::ptrdiff_t>(sx) * rowCopyBytes,
                            static_cast<size_t>(w) * rowCopyBytes);
                continue;
            }
            if (solidFill && dstFormat != BMF_8BPP) {
                WritePixels(psoTrg, r.left, y, w, d.data());
                continue;
            }
            // Colour pictures copied onto an 8-bit gray page: 24-bit rows take the SIMD path,
            // other source rows are read 4 bytes per pixel.
            if (!needMask && fg == 0xCC && dstFormat == BMF_8BPP && conv.IsRgbToGray()) {
                BYTE* out = ScanLine(psoTrg, y) + r.left;
                const BYTE* in = ScanLine(psoSrc, sy);
                if (psoSrc->iBitmapFormat == BMF_24BPP)
                    GrayRow24(in + static_cast<std::ptrdiff_t>(sx) * 3, out, w);
                else
                    GrayRowPortable<4>(in + static_cast<std::ptrdiff_t>(sx) * 4, out, w);
                continue;
            }
            if (!needMask && !needSrc && fg == 0xF0 && brush.solid && dstFormat == BMF_8BPP) {
                std::memset(ScanLine(psoTrg, y) + r.left, brush.color & 0xFF, w);
                continue;
            }
            if (!needMask && fg == 0xCC) {
                // A plain copy: what lies under it is never read.
                s.resize(w);
                ReadPixels(psoSrc, sx, sy, w, s.data());
                conv.Row(s.data(), w, s.data());
                for (LONG i = 0; i < w; ++i) s[i] &= pm;
                WritePixels(psoTrg, r.left, y, w, s.data());
                continue;
            }
            // General path: destination, converted source and mask are read for the row, then each
            // pixel gets the ROP3 the mask selects.
            d.resize(w);
            ReadPixels(psoTrg, r.left, y, w, d.data());
            if (needSrc) {
                s.resize(w);
                ReadPixels(psoSrc, sx, sy, w, s.data());
                conv.Row(s.data(), w, s.data());
            }
            if (needMask) {
                m.resize(w);
                ReadPixels(psoMask, static_cast<LONG>(r.left + maskAt.x), static_cast<LONG>(y + maskAt.y), w, m.data());
            }
            for (LONG i = 0; i < w; ++i) {
                bool draw = true;
                ULONG p = needPat ? brush.At(r.left + i, y, draw) : 0;
                if (!draw) continue; // transparent brush background
                ULONG rop = needMask ? (m[i] ? fg : bg) : fg;
                // The mask trims the bits the ROP's negations set above the pixel's width.
                d[i] = Rop3(rop, p, needSrc ? s[i] : 0, d[i]) & pm;
            }
            WritePixels(psoTrg, r.left, y, w, d.data());
        }
    }
    return TRUE;
}

BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
    // 0xCCCC copies the source wherever it lies, so no mask, brush or pattern point is needed.
    return EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    BrushPixels brush;
    if (!IsDrawable(pso) || !RealizeForEngine(pbo, pso, pptlBrushOrg, brush)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<RECTL> rects;
    RECTL bounds = SurfaceRect(pso);
    // A clip that is not trivial also narrows the area to its bounds before clipping.
    if (pco && pco->iDComplexity != DC_TRIVIAL) bounds = Intersect(bounds, pco->rclBounds);
    if (!ClipRects(pco, bounds, rects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The mix's low byte chooses the ROP2; see PaintRects for invalid codes.
    PaintRects(pso, rects, brush, mix);
    return TRUE;
}
