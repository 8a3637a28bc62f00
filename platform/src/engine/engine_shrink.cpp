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

// Each destination column's run of the source columns [lo, hi), from lo;
// none (the pixel left as it is) when the pixel under its centre lies outside.
void ColumnRuns(const RECTL& r, LONG lo, LONG hi, const RECTL& dst, const RECTL& src, const Scaled& t, bool mirrorX,
                LONG srcW, std::vector<Span>& runs) {
    const LONG w = r.right - r.left;
    runs.assign(static_cast<size_t>(w), Span{0, 0});
    for (LONG i = 0; i < w; ++i) {
        const LONG dx = r.left + i - dst.left;
        const LONG cx = Centre(src.left, t.sw, t.dw, dx, mirrorX);
        const Span xs = SpanOf(src.left, t.sw, t.dw, dx, mirrorX);
        const LONG x0 = std::max(lo, xs.start), x1 = std::min(hi, xs.end);
        if (cx >= 0 && cx < srcW && x0 < x1) runs[static_cast<size_t>(i)] = {x0 - lo, x1 - lo};
    }
}

} // namespace

bool ByteTable(const PixelConverter& conv, BYTE (&table)[256]) {
    bool identity = true;
    for (ULONG v = 0; v < 256; ++v) {
        table[v] = static_cast<BYTE>(conv(v));
        identity = identity && table[v] == v;
    }
    return identity;
}

// A reduction between 8-bit surfaces where black wins (or white), line by
// line: the source lines a destination line covers are combined once,
// column by column, then each destination pixel combines its run of
// columns. Same result as combining pixel by pixel, without reading each
// source pixel through the general pixel path.
void ShrinkBytes(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
                 const Scaled& t, bool mirrorX, bool mirrorY, bool blackWins) {
    BYTE lut[256];
    const bool identity = ByteTable(conv, lut);
    const BYTE start = blackWins ? 0xFF : 0;
    const LONG srcW = srcSo->sizlBitmap.cx, srcH = srcSo->sizlBitmap.cy;
    std::vector<BYTE> combined;
    std::vector<Span> runs;
    for (const RECTL& r : t.rects) {
        const auto [lo, hi] = CoveredColumns(r, dst, src, t, mirrorX, srcW);
        if (lo >= hi) continue;
        ColumnRuns(r, lo, hi, dst, src, t, mirrorX, srcW, runs);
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
            BYTE* out = ScanLine(dstSo, y) + r.left;
            for (size_t i = 0; i < runs.size(); ++i) {
                const Span s = runs[i];
                if (s.start == s.end) continue;
                BYTE v = start;
                for (LONG k = s.start; k < s.end; ++k)
                    v = blackWins ? static_cast<BYTE>(v & acc[k]) : static_cast<BYTE>(v | acc[k]);
                out[i] = v;
            }
        }
    }
}

namespace {

// Source lines over columns [lo, hi) in the destination's values, channels
// interleaved: a line of the source as it is where it already is that, else
// converted; the lines a destination line covers summed column by column.
class SourceLines {
public:
    SourceLines(const SURFOBJ* src, const PixelConverter& conv, ULONG channels, LONG lo, LONG hi)
        : src_(src), conv_(conv), channels_(channels), lo_(lo), n_(hi - lo) {
        if (channels == 1 && src->iBitmapFormat == BMF_8BPP) {
            identity_ = ByteTable(conv, lut_);
            bytes_ = true;
        }
        rgbToGray_ = channels == 1 && src->iBitmapFormat == BMF_24BPP && conv.IsRgbToGray();
        line_.resize(static_cast<size_t>(n_) * channels);
    }

    // The averages of lines [y0, y1) into `out`.
    void Average(LONG y0, LONG y1, RunAverager& averager, BYTE* out) {
        if (y1 - y0 == 1) {
            averager.Average(Line(y0), 1, out);
            return;
        }
        const size_t n = line_.size();
        sums_.resize(n);
        uint32_t* sums = sums_.data();
        const BYTE* first = Line(y0);
        for (size_t i = 0; i < n; ++i) sums[i] = first[i];
        for (LONG y = y0 + 1; y < y1; ++y) {
            const BYTE* line = Line(y);
            for (size_t i = 0; i < n; ++i) sums[i] += line[i];
        }
        averager.Average(sums, static_cast<uint32_t>(y1 - y0), out);
    }

private:
    const BYTE* Line(LONG y) {
        const BYTE* row = ScanLine(src_, y);
        BYTE* out = line_.data();
        if (bytes_ && identity_) return row + lo_;
        if (bytes_) {
            for (LONG i = 0; i < n_; ++i) out[i] = lut_[row[lo_ + i]];
        } else if (rgbToGray_) {
            const BYTE* p = row + static_cast<std::ptrdiff_t>(lo_) * 3;
            for (LONG i = 0; i < n_; ++i, p += 3) out[i] = Luminance(p[2], p[1], p[0]);
        } else {
            pixels_.resize(static_cast<size_t>(n_));
            ReadPixels(src_, lo_, y, n_, pixels_.data());
            conv_.Row(pixels_.data(), n_, pixels_.data());
            for (LONG i = 0; i < n_; ++i)
                for (ULONG c = 0; c < channels_; ++c) out[i * channels_ + c] = static_cast<BYTE>(pixels_[i] >> (8 * c));
        }
        return out;
    }

    const SURFOBJ* src_;
    const PixelConverter& conv_;
    ULONG channels_;
    LONG lo_, n_;
    bool bytes_ = false, identity_ = false, rgbToGray_ = false;
    BYTE lut_[256] = {};
    std::vector<ULONG> pixels_;
    std::vector<BYTE> line_;
    std::vector<uint32_t> sums_;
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
    std::vector<Span> runs;
    std::vector<BYTE> averages;
    std::vector<ULONG> line;
    for (const RECTL& r : t.rects) {
        const auto [lo, hi] = CoveredColumns(r, dst, src, t, mirrorX, srcW);
        if (lo >= hi) continue;
        const LONG w = r.right - r.left;
        ColumnRuns(r, lo, hi, dst, src, t, mirrorX, srcW, runs);
        RunAverager averager(runs, channels);
        SourceLines lines(srcSo, conv, channels, lo, hi);
        averages.resize(static_cast<size_t>(w) * channels);
        for (LONG y = r.top; y < r.bottom; ++y) {
            const auto [y0, y1] = CoveredLines(y, dst, src, t, mirrorY, srcH);
            if (y0 >= y1) continue;
            if (bytes) {
                lines.Average(y0, y1, averager, ScanLine(dstSo, y) + r.left);
                continue;
            }
            lines.Average(y0, y1, averager, averages.data());
            line.resize(static_cast<size_t>(w));
            ReadPixels(dstSo, r.left, y, w, line.data());
            for (LONG i = 0; i < w; ++i) {
                if (runs[static_cast<size_t>(i)].start == runs[static_cast<size_t>(i)].end) continue;
                ULONG v = 0;
                for (ULONG c = 0; c < channels; ++c) v |= ULONG{averages[static_cast<size_t>(i) * channels + c]} << (8 * c);
                line[i] = v;
            }
            WritePixels(dstSo, r.left, y, w, line.data());
        }
    }
}

} // namespace platform::engine
