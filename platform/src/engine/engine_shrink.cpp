// Reductions that combine the source pixels each destination pixel covers:
// black or white winning between 8-bit surfaces, and HALFTONE's average.
#include <algorithm>
#include <cstring>

#include "engine_scaled.h"

namespace platform::engine {
namespace {

// The source columns the destination columns of `r` cover, within the source
// (empty when none): SpanOf is monotonic, so the first and last bound them.
Span CoveredColumns(const RECTL& r, const RECTL& dst, const RECTL& src, const Scaled& t, bool mirrorX, LONG srcW) {
    const Span a = SpanOf(src.left, t.sw, t.dw, r.left - dst.left, mirrorX);
    const Span b = SpanOf(src.left, t.sw, t.dw, r.right - 1 - dst.left, mirrorX);
    return {std::max<LONG>(0, std::min(a.start, b.start)), std::min(srcW, std::max(a.end, b.end))};
}

// The source lines destination line y combines, within the source; empty
// when the line under its centre lies outside, which leaves it as it is.
Span CoveredLines(LONG y, const RECTL& dst, const RECTL& src, const Scaled& t, bool mirrorY, LONG srcH) {
    const LONG dy = y - dst.top;
    const LONG cy = Centre(src.top, t.sh, t.dh, dy, mirrorY);
    const Span ys = SpanOf(src.top, t.sh, t.dh, dy, mirrorY);
    if (cy < 0 || cy >= srcH) return {0, 0};
    return {std::max<LONG>(0, ys.start), std::min(srcH, ys.end)};
}

} // namespace

// A reduction between 8-bit surfaces where black wins (or white), line by
// line: the source lines a destination line covers are combined once,
// column by column, then each destination pixel combines its run of
// columns. Same result as combining pixel by pixel, without reading each
// source pixel through the general pixel path.
void ShrinkBytes(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
                 const Scaled& t, bool mirrorX, bool mirrorY, bool blackWins) {
    BYTE lut[256];
    bool identity = true;
    for (ULONG v = 0; v < 256; ++v) {
        lut[v] = static_cast<BYTE>(conv(v));
        identity = identity && lut[v] == v;
    }
    const BYTE start = blackWins ? 0xFF : 0;
    const LONG srcW = srcSo->sizlBitmap.cx, srcH = srcSo->sizlBitmap.cy;
    std::vector<BYTE> combined;
    for (const RECTL& r : t.rects) {
        const auto [lo, hi] = CoveredColumns(r, dst, src, t, mirrorX, srcW);
        if (lo >= hi) continue;
        combined.resize(static_cast<size_t>(hi - lo));
        for (LONG y = r.top; y < r.bottom; ++y) {
            const auto [y0, y1] = CoveredLines(y, dst, src, t, mirrorY, srcH);
            if (y0 >= y1) continue;
            std::fill(combined.begin(), combined.end(), start);
            BYTE* acc = combined.data();
            const LONG n = hi - lo;
            for (LONG sy = y0; sy < y1; ++sy) {
                const BYTE* in = ScanLine(srcSo, sy) + lo;
                if (identity && blackWins)
                    for (LONG i = 0; i < n; ++i) acc[i] &= in[i];
                else if (identity)
                    for (LONG i = 0; i < n; ++i) acc[i] |= in[i];
                else if (blackWins)
                    for (LONG i = 0; i < n; ++i) acc[i] &= lut[in[i]];
                else
                    for (LONG i = 0; i < n; ++i) acc[i] |= lut[in[i]];
            }
            BYTE* out = ScanLine(dstSo, y);
            for (LONG x = r.left; x < r.right; ++x) {
                const LONG dx = x - dst.left;
                const LONG cx = Centre(src.left, t.sw, t.dw, dx, mirrorX);
                const Span xs = SpanOf(src.left, t.sw, t.dw, dx, mirrorX);
                const LONG x0 = std::max(lo, xs.start), x1 = std::min(hi, xs.end);
                if (cx < 0 || cx >= srcW || x0 >= x1) continue;
                BYTE v = start;
                for (LONG sx = x0; sx < x1; ++sx)
                    v = blackWins ? static_cast<BYTE>(v & acc[sx - lo]) : static_cast<BYTE>(v | acc[sx - lo]);
                out[x] = v;
            }
        }
    }
}

namespace {

// The source lines a destination line covers, summed column by column in the
// destination's values and kept as running totals along the line: the sum of
// any run of columns is then two reads, whatever the factor. The totals may
// wrap; the difference of two is exact while the run's sum fits 32 bits.
class ColumnTotals {
public:
    ColumnTotals(const SURFOBJ* src, const PixelConverter& conv, ULONG channels)
        : src_(src), conv_(conv), channels_(channels) {
        if (channels == 1 && src->iBitmapFormat == BMF_8BPP) {
            identity_ = true;
            for (ULONG v = 0; v < 256; ++v) {
                lut_[v] = conv(v) & 0xFF;
                identity_ = identity_ && lut_[v] == v;
            }
            bytes_ = true;
        }
        rgbToGray_ = channels == 1 && src->iBitmapFormat == BMF_24BPP && conv.IsRgbToGray();
    }

    // Lines [y0, y1) over source columns [lo, hi).
    void Sum(LONG y0, LONG y1, LONG lo, LONG hi) {
        const size_t n = static_cast<size_t>(hi - lo) * channels_;
        sums_.assign(n, 0);
        for (LONG y = y0; y < y1; ++y) AddLine(y, lo, hi);
        totals_.resize(n + channels_);
        std::fill_n(totals_.begin(), channels_, 0u);
        for (size_t i = 0; i < n; ++i) totals_[i + channels_] = totals_[i] + sums_[i];
    }
    // Channel c's sum over columns [from, from + count) of the summed run (0 is lo).
    uint32_t Run(LONG from, LONG count, ULONG c) const {
        return totals_[static_cast<size_t>(from + count) * channels_ + c] - totals_[static_cast<size_t>(from) * channels_ + c];
    }

private:
    void AddLine(LONG y, LONG lo, LONG hi) {
        const LONG n = hi - lo;
        uint32_t* acc = sums_.data();
        const BYTE* row = ScanLine(src_, y);
        if (bytes_ && identity_) {
            for (LONG i = 0; i < n; ++i) acc[i] += row[lo + i];
        } else if (bytes_) {
            for (LONG i = 0; i < n; ++i) acc[i] += lut_[row[lo + i]];
        } else if (rgbToGray_) {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(lo) * 3;
            for (LONG i = 0; i < n; ++i, p += 3) acc[i] += (77u * p[2] + 151u * p[1] + 28u * p[0]) >> 8;
        } else {
            line_.resize(static_cast<size_t>(n));
            ReadPixels(src_, lo, y, n, line_.data());
            conv_.Row(line_.data(), n, line_.data());
            for (LONG i = 0; i < n; ++i)
                for (ULONG c = 0; c < channels_; ++c) acc[i * channels_ + c] += (line_[i] >> (8 * c)) & 0xFF;
        }
    }

    const SURFOBJ* src_;
    const PixelConverter& conv_;
    ULONG channels_;
    bool bytes_ = false, identity_ = false, rgbToGray_ = false;
    uint32_t lut_[256] = {};
    std::vector<ULONG> line_;
    std::vector<uint32_t> sums_, totals_;
};

// The source columns a destination column averages, from the first summed
// column, and which of the rectangle's few run lengths it has; none when the
// pixel under its centre lies outside the source.
struct ColumnRun {
    LONG from = 0, count = 0;
    int length = -1;
};

} // namespace

bool AveragesInWords(const Scaled& t) {
    // A run is at most the factor rounded up; one when enlarging.
    const uint64_t across = (static_cast<uint64_t>(t.sw) + t.dw - 1) / t.dw;
    const uint64_t down = (static_cast<uint64_t>(t.sh) + t.dh - 1) / t.dh;
    return std::max<uint64_t>(across, 1) * std::max<uint64_t>(down, 1) <= kMostAveraged;
}

// Separable: the source lines a destination line covers are summed once, a
// line at a time, and each destination pixel takes its run of those sums.
// Integer sums throughout, so every average is the one adding up each covered
// pixel gives, at one pass over the source however large the factor.
void ShrinkAverage(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
                   const Scaled& t, bool mirrorX, bool mirrorY) {
    const ULONG channels = Channels(dstSo->iBitmapFormat);
    const bool bytes = dstSo->iBitmapFormat == BMF_8BPP;
    const LONG srcW = srcSo->sizlBitmap.cx, srcH = srcSo->sizlBitmap.cy;
    ColumnTotals totals(srcSo, conv, channels);
    std::vector<ColumnRun> runs;
    std::vector<uint32_t> lengths;
    std::vector<Divisor> divisors;
    std::vector<ULONG> line;
    for (const RECTL& r : t.rects) {
        const auto [lo, hi] = CoveredColumns(r, dst, src, t, mirrorX, srcW);
        if (lo >= hi) continue;
        const LONG w = r.right - r.left;
        runs.assign(static_cast<size_t>(w), {});
        lengths.clear();
        for (LONG i = 0; i < w; ++i) {
            const LONG dx = r.left + i - dst.left;
            const LONG cx = Centre(src.left, t.sw, t.dw, dx, mirrorX);
            const Span xs = SpanOf(src.left, t.sw, t.dw, dx, mirrorX);
            const LONG x0 = std::max(lo, xs.start), x1 = std::min(hi, xs.end);
            if (cx < 0 || cx >= srcW || x0 >= x1) continue;
            const uint32_t count = static_cast<uint32_t>(x1 - x0);
            auto known = std::find(lengths.begin(), lengths.end(), count);
            if (known == lengths.end()) known = lengths.insert(lengths.end(), count);
            runs[i] = {x0 - lo, x1 - x0, static_cast<int>(known - lengths.begin())};
        }
        LONG summed0 = -1, summed1 = -1;
        for (LONG y = r.top; y < r.bottom; ++y) {
            const auto [y0, y1] = CoveredLines(y, dst, src, t, mirrorY, srcH);
            if (y0 >= y1) continue;
            if (y0 != summed0 || y1 != summed1) {
                totals.Sum(y0, y1, lo, hi);
                divisors.clear();
                for (uint32_t length : lengths) divisors.emplace_back(length * static_cast<uint32_t>(y1 - y0));
                summed0 = y0;
                summed1 = y1;
            }
            if (bytes) {
                BYTE* out = ScanLine(dstSo, y) + r.left;
                for (LONG i = 0; i < w; ++i) {
                    const ColumnRun& run = runs[i];
                    if (run.length >= 0) out[i] = static_cast<BYTE>(divisors[run.length].Average(totals.Run(run.from, run.count, 0)));
                }
                continue;
            }
            line.resize(static_cast<size_t>(w));
            ReadPixels(dstSo, r.left, y, w, line.data());
            for (LONG i = 0; i < w; ++i) {
                const ColumnRun& run = runs[i];
                if (run.length < 0) continue;
                ULONG v = 0;
                for (ULONG c = 0; c < channels; ++c)
                    v |= divisors[run.length].Average(totals.Run(run.from, run.count, c)) << (8 * c);
                line[i] = v;
            }
            WritePixels(dstSo, r.left, y, w, line.data());
        }
    }
}

} // namespace platform::engine
