// Scaled and transformed transfers: EngStretchBlt with the stretch modes,
// EngPlgBlt, EngAlphaBlend and EngTransparentBlt.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine_scaled.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// Width and height of a rectangle, refused when they do not fit in a LONG.
bool Extent(const RECTL& r, LONG& w, LONG& h) {
    int64_t ww = static_cast<int64_t>(r.right) - r.left, hh = static_cast<int64_t>(r.bottom) - r.top;
    if (ww > INT32_MAX || hh > INT32_MAX || ww < INT32_MIN || hh < INT32_MIN) return false;
    w = static_cast<LONG>(ww);
    h = static_cast<LONG>(hh);
    return true;
}

bool Inside(const SURFOBJ* s, LONG x, LONG y) {
    return x >= 0 && y >= 0 && x < s->sizlBitmap.cx && y < s->sizlBitmap.cy;
}

ULONG ReadOne(const SURFOBJ* s, LONG x, LONG y) {
    ULONG v;
    ReadPixels(s, x, y, 1, &v);
    return v;
}

bool ClipDest(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& dst, std::vector<RECTL>& rects) {
    return ClipRects(pco, Intersect(dst, SurfaceRect(pso)), rects);
}

// Sizes both rectangles and clips the destination. Gives the call's result
// when there is nothing to draw: FALSE (error set) for an oversized rectangle
// or an unusable clip, and for an empty rectangle FALSE too when
// `emptyRefused`, else TRUE.
std::optional<BOOL> PrepareScaled(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& dst, const RECTL& src,
                                  bool emptyRefused, Scaled& out) {
    bool sized = Extent(dst, out.dw, out.dh) && Extent(src, out.sw, out.sh);
    bool empty = sized && (out.dw <= 0 || out.dh <= 0 || out.sw <= 0 || out.sh <= 0);
    if (!sized || (empty && emptyRefused)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (empty) return TRUE;
    if (!ClipDest(pso, pco, dst, out.rects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return std::nullopt;
}

// A stretch where every destination pixel shows the source pixel under its
// centre (no mask, nothing combined), row by row: the source columns are
// worked out once per rectangle, each source line is converted once, and a
// destination line showing the same source line as the one above is a copy
// of it. Same result as asking pixel by pixel.
class RowStretch {
public:
    RowStretch(SURFOBJ* dstSo, SURFOBJ* srcSo, const PixelConverter& conv, const RECTL& dst, const RECTL& src,
               const Scaled& t, bool mirrorX, bool mirrorY)
        : dst_(dstSo), src_(srcSo), conv_(conv), dstRect_(dst), srcRect_(src), t_(t), mirrorX_(mirrorX),
          mirrorY_(mirrorY) {
        bytes_ = dstSo->iBitmapFormat == BMF_8BPP;
        if (bytes_ && srcSo->iBitmapFormat == BMF_8BPP) {
            lutFromSource_ = true;
            identity_ = ByteTable(conv, lut_);
        }
    }

    void Rect(const RECTL& r) {
        // Centre() is monotonic, so the pixels over the source bitmap are one run.
        LONG first = r.right, last = r.left;
        cols_.clear();
        for (LONG x = r.left; x < r.right; ++x) {
            const LONG cx = Centre(srcRect_.left, t_.sw, t_.dw, x - dstRect_.left, mirrorX_);
            if (cx < 0 || cx >= src_->sizlBitmap.cx) continue;
            if (first > x) first = x;
            last = x + 1;
            cols_.push_back(cx);
        }
        if (first >= last) return;
        const LONG n = last - first;
        const LONG lo = std::min(cols_.front(), cols_.back()), hi = std::max(cols_.front(), cols_.back()) + 1;
        // Unmirrored 1:1 columns: the source run is the destination run.
        const bool straight = t_.sw == t_.dw && !mirrorX_;
        LONG lastCy = -1;
        BYTE* lastLine = nullptr;
        for (LONG y = r.top; y < r.bottom; ++y) {
            const LONG cy = Centre(srcRect_.top, t_.sh, t_.dh, y - dstRect_.top, mirrorY_);
            if (cy < 0 || cy >= src_->sizlBitmap.cy) continue;
            if (bytes_) {
                BYTE* out = ScanLine(dst_, y) + first;
                if (cy == lastCy) {
                    std::memcpy(out, lastLine, static_cast<size_t>(n));
                } else if (lutFromSource_) {
                    const BYTE* in = ScanLine(src_, cy);
                    if (straight && identity_) {
                        std::memcpy(out, in + cols_.front(), static_cast<size_t>(n));
                    } else {
                        for (LONG i = 0; i < n; ++i) out[i] = lut_[in[cols_[i]]];
                    }
                } else {
                    ConvertLine(cy, lo, hi);
                    for (LONG i = 0; i < n; ++i) out[i] = static_cast<BYTE>(line_[cols_[i] - lo]);
                }
                lastCy = cy;
                lastLine = out;
                continue;
            }
            if (cy != lastCy) {
                ConvertLine(cy, lo, hi);
                gathered_.resize(n);
                for (LONG i = 0; i < n; ++i) gathered_[i] = line_[cols_[i] - lo];
                lastCy = cy;
            }
            WritePixels(dst_, first, y, n, gathered_.data());
        }
    }

private:
    // Source pixels [lo, hi) of line cy in the destination's format.
    void ConvertLine(LONG cy, LONG lo, LONG hi) {
        line_.resize(hi - lo);
        ReadPixels(src_, lo, cy, hi - lo, line_.data());
        conv_.Row(line_.data(), hi - lo, line_.data());
    }

    SURFOBJ* dst_;
    SURFOBJ* src_;
    const PixelConverter& conv_;
    RECTL dstRect_, srcRect_;
    const Scaled& t_;
    bool mirrorX_, mirrorY_;
    bool bytes_ = false;
    bool identity_ = false;
    bool lutFromSource_ = false; // an 8-bit source onto the 8-bit page
    BYTE lut_[256] = {};
    std::vector<LONG> cols_;
    std::vector<ULONG> line_, gathered_;
};

} // namespace
} // namespace platform::engine

using namespace platform::engine;
using platform::Centre;
using platform::Span;
using platform::SpanOf;

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
    if (!IsDrawable(psoDest) || !IsDrawable(psoSrc) || !prclDest || !prclSrc ||
        (psoMask && (!IsDrawable(psoMask) || psoMask->iBitmapFormat != BMF_1BPP)) || iMode < BLACKONWHITE ||
        iMode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Reversed rectangles mirror the image.
    bool mirrorX = (prclDest->right < prclDest->left) != (prclSrc->right < prclSrc->left);
    bool mirrorY = (prclDest->bottom < prclDest->top) != (prclSrc->bottom < prclSrc->top);
    RECTL dst{std::min(prclDest->left, prclDest->right), std::min(prclDest->top, prclDest->bottom),
              std::max(prclDest->left, prclDest->right), std::max(prclDest->top, prclDest->bottom)};
    RECTL src{std::min(prclSrc->left, prclSrc->right), std::min(prclSrc->top, prclSrc->bottom),
              std::max(prclSrc->left, prclSrc->right), std::max(prclSrc->top, prclSrc->bottom)};
    Scaled t;
    if (auto done = PrepareScaled(psoDest, pco, dst, src, false, t)) return *done;
    LONG dw = t.dw, dh = t.dh, sw = t.sw, sh = t.sh;
    PixelConverter conv(psoSrc->iBitmapFormat, psoDest->iBitmapFormat, pxlo);
    ULONG dstFormat = psoDest->iBitmapFormat, channels = Channels(dstFormat);
    bool combine = iMode != COLORONCOLOR && (sw > dw || sh > dh);
    if (!psoMask && !combine && !Overlaps(psoSrc, psoDest)) {
        RowStretch rows(psoDest, psoSrc, conv, dst, src, t, mirrorX, mirrorY);
        for (const RECTL& r : t.rects) rows.Rect(r);
        return TRUE;
    }
    if (!psoMask && combine && iMode == HALFTONE && !Overlaps(psoSrc, psoDest) && AveragesInWords(t)) {
        ShrinkAverage(psoDest, psoSrc, conv, dst, src, t, mirrorX, mirrorY);
        return TRUE;
    }
    if (!psoMask && combine && (iMode == BLACKONWHITE || iMode == WHITEONBLACK) &&
        psoSrc->iBitmapFormat == BMF_8BPP && dstFormat == BMF_8BPP && !Overlaps(psoSrc, psoDest)) {
        ShrinkBytes(psoDest, psoSrc, conv, dst, src, t, mirrorX, mirrorY, iMode == BLACKONWHITE);
        return TRUE;
    }
    POINTL maskOrg = pptlMask ? *pptlMask : POINTL{0, 0};
    std::vector<ULONG> row;
    for (const RECTL& r : t.rects)
        UpdateRect(psoDest, r, row, [&](LONG x, LONG y, ULONG& out) {
            LONG dx = x - dst.left, dy = y - dst.top;
            LONG cx = Centre(src.left, sw, dw, dx, mirrorX), cy = Centre(src.top, sh, dh, dy, mirrorY);
            if (!Inside(psoSrc, cx, cy)) return;
            if (psoMask) {
                LONG mx = maskOrg.x + cx - src.left, my = maskOrg.y + cy - src.top;
                if (!Inside(psoMask, mx, my) || !ReadOne(psoMask, mx, my)) return;
            }
            if (!combine) {
                out = conv(ReadOne(psoSrc, cx, cy));
                return;
            }
            // Shrinking: combine every source pixel the destination pixel covers.
            ULONG acc = iMode == BLACKONWHITE ? PixelMask(dstFormat) : 0, n = 0;
            ULONG sum[3] = {0, 0, 0};
            Span xs = SpanOf(src.left, sw, dw, dx, mirrorX), ys = SpanOf(src.top, sh, dh, dy, mirrorY);
            for (LONG sy = ys.start; sy < ys.end; ++sy)
                for (LONG sx = xs.start; sx < xs.end; ++sx) {
                    if (!Inside(psoSrc, sx, sy)) continue;
                    ULONG p = conv(ReadOne(psoSrc, sx, sy));
                    if (iMode == BLACKONWHITE) acc &= p;
                    else if (iMode == WHITEONBLACK) acc |= p;
                    for (ULONG c = 0; c < channels; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                    ++n;
                }
            if (n == 0) return;
            if (iMode == HALFTONE) {
                acc = 0;
                for (ULONG c = 0; c < channels; ++c) acc |= ((sum[c] + n / 2) / n) << (8 * c);
            }
            out = acc;
        });
    return TRUE;
}

BOOL EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT*,
               POINTL*, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG) {
    if (!IsDrawable(psoTrg) || !IsDrawable(psoSrc) || !pptfx || !prcl ||
        (psoMsk && (!IsDrawable(psoMsk) || psoMsk->iBitmapFormat != BMF_1BPP))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG sw, sh;
    if (!Extent(*prcl, sw, sh)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (sw <= 0 || sh <= 0) return TRUE;
    // Corners: A upper-left, B upper-right, C lower-left of the source rectangle.
    double ax = pptfx[0].x / 16.0, ay = pptfx[0].y / 16.0;
    double ux = pptfx[1].x / 16.0 - ax, uy = pptfx[1].y / 16.0 - ay;
    double vx = pptfx[2].x / 16.0 - ax, vy = pptfx[2].y / 16.0 - ay;
    double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-9) return TRUE;
    double xs[4] = {ax, ax + ux, ax + vx, ax + ux + vx}, ysv[4] = {ay, ay + uy, ay + vy, ay + uy + vy};
    auto clampL = [](double v) { return static_cast<LONG>(std::clamp(v, -1e9, 1e9)); };
    RECTL box{clampL(std::floor(*std::min_element(xs, xs + 4))), clampL(std::floor(*std::min_element(ysv, ysv + 4))),
              clampL(std::ceil(*std::max_element(xs, xs + 4))), clampL(std::ceil(*std::max_element(ysv, ysv + 4)))};
    std::vector<RECTL> rects;
    if (!ClipDest(psoTrg, pco, box, rects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PixelConverter conv(psoSrc->iBitmapFormat, psoTrg->iBitmapFormat, pxlo);
    POINTL maskOrg = pptl ? *pptl : POINTL{0, 0};
    std::vector<ULONG> row;
    for (const RECTL& r : rects)
        UpdateRect(psoTrg, r, row, [&](LONG x, LONG y, ULONG& out) {
            // Pixel centre back into the unit square of the source rectangle.
            double px = x + 0.5 - ax, py = y + 0.5 - ay;
            double s = (px * vy - py * vx) / det, t = (ux * py - uy * px) / det;
            if (s < 0 || t < 0 || s >= 1 || t >= 1) return;
            LONG sx = prcl->left + static_cast<LONG>(s * sw), sy = prcl->top + static_cast<LONG>(t * sh);
            if (!Inside(psoSrc, sx, sy)) return;
            if (psoMsk) {
                LONG mx = maskOrg.x + sx - prcl->left, my = maskOrg.y + sy - prcl->top;
                if (!Inside(psoMsk, mx, my) || !ReadOne(psoMsk, mx, my)) return;
            }
            out = conv(ReadOne(psoSrc, sx, sy));
        });
    return TRUE;
}

BOOL EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj) {
    if (!IsDrawable(psoDest) || !IsDrawable(psoSrc) || !prclDest || !prclSrc || !pBlendObj ||
        pBlendObj->BlendFunction.BlendOp != AC_SRC_OVER || psoDest->iBitmapFormat < BMF_8BPP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL dst = *prclDest, src = *prclSrc;
    Scaled t;
    if (auto done = PrepareScaled(psoDest, pco, dst, src, true, t)) return *done;
    const BLENDFUNCTION& bf = pBlendObj->BlendFunction;
    bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) && psoSrc->iBitmapFormat == BMF_32BPP;
    PixelConverter conv(psoSrc->iBitmapFormat, psoDest->iBitmapFormat, pxlo);
    ULONG channels = Channels(psoDest->iBitmapFormat), sca = bf.SourceConstantAlpha;
    std::vector<ULONG> row;
    for (const RECTL& r : t.rects)
        UpdateRect(psoDest, r, row, [&](LONG x, LONG y, ULONG& pixel) {
            LONG sx = Centre(src.left, t.sw, t.dw, x - dst.left, false);
            LONG sy = Centre(src.top, t.sh, t.dh, y - dst.top, false);
            if (!Inside(psoSrc, sx, sy)) return;
            ULONG raw = ReadOne(psoSrc, sx, sy), sp = conv(raw);
            // Premultiplied source: result = S * sca + D * (1 - alpha * sca).
            ULONG alpha = perPixel ? (raw >> 24) * sca / 255 : sca;
            ULONG out = 0;
            for (ULONG c = 0; c < channels; ++c) {
                ULONG s = (sp >> (8 * c)) & 0xFF, d = (pixel >> (8 * c)) & 0xFF;
                ULONG v = perPixel ? (s * sca + d * (255 - alpha) + 127) / 255
                                   : (s * alpha + d * (255 - alpha) + 127) / 255;
                out |= std::min<ULONG>(v, 255) << (8 * c);
            }
            if (psoDest->iBitmapFormat == BMF_32BPP) out |= pixel & 0xFF000000;
            pixel = out;
        });
    return TRUE;
}

BOOL EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                       RECTL* prclSrc, ULONG iTransColor, ULONG) {
    if (!IsDrawable(psoDst) || !IsDrawable(psoSrc) || !prclDst || !prclSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL dst = *prclDst, src = *prclSrc;
    Scaled t;
    if (auto done = PrepareScaled(psoDst, pco, dst, src, false, t)) return *done;
    PixelConverter conv(psoSrc->iBitmapFormat, psoDst->iBitmapFormat, pxlo);
    ULONG srcMask = PixelMask(psoSrc->iBitmapFormat) & 0xFFFFFF;
    std::vector<ULONG> row;
    for (const RECTL& r : t.rects)
        UpdateRect(psoDst, r, row, [&](LONG x, LONG y, ULONG& out) {
            LONG sx = Centre(src.left, t.sw, t.dw, x - dst.left, false);
            LONG sy = Centre(src.top, t.sh, t.dh, y - dst.top, false);
            if (!Inside(psoSrc, sx, sy)) return;
            ULONG raw = ReadOne(psoSrc, sx, sy);
            // The transparent colour is a source pixel value.
            if ((raw & srcMask) == (iTransColor & srcMask)) return;
            out = conv(raw);
        });
    return TRUE;
}
