// EngTextOut: opaque background, one-bit glyphs painted with the foreground
// brush (on a screen's picture, a solid colour is blended grey-scale by the
// glyph's anti-aliased coverage), and the extra rectangles (underline, strike-out).
#include "engine_internal.h"
#include "platform/win_errors.h"

using namespace platform::engine;

// Paints in order: the opaque rectangle with the opaque brush in copy mode, then each glyph with
// the foreground brush, then the extra rectangles. Every piece is cut to the clip rectangles
// first.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ*, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    BrushPixels fore;
    if (!IsDrawable(pso) || !pstro || !RealizeForEngine(pboFore, pso, pptlOrg, fore)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL bounds = SurfaceRect(pso);
    // Only a non-trivial clip narrows the bounds; a trivial one keeps the whole surface.
    if (pco && pco->iDComplexity != DC_TRIVIAL) bounds = Intersect(bounds, pco->rclBounds);
    std::vector<RECTL> clip, part;
    if (!ClipRects(pco, bounds, clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Returns the non-empty intersections of `r` with each clip rectangle, reusing `part` as
    // storage between calls.
    auto clipTo = [&](const RECTL& r) {
        part.clear();
        for (const RECTL& c : clip) {
            RECTL i = Intersect(c, r);
            if (!IsEmpty(i)) part.push_back(i);
        }
        return part;
    };
    if (prclOpaque) {
        BrushPixels back;
        // The opaque brush is realized only when an opaque rectangle is given; failing it returns
        // before any glyph is drawn.
        if (!RealizeForEngine(pboOpaque, pso, pptlOrg, back)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        PaintRects(pso, clipTo(*prclOpaque), back, R2_COPYPEN);
    }
    // Grey-scale blending needs a 32bpp screen, a solid foreground and copy mix in the low byte;
    // every other case paints one-bit glyphs with the given mix.
    const bool smooth = IsScreenSurface(pso) && pso->iBitmapFormat == BMF_32BPP && fore.solid &&
                        (mix & 0xFF) == R2_COPYPEN;
    STROBJ_vEnumStart(pstro);
    ULONG count = 0;
    GLYPHPOS* pos = nullptr;
    bool more;
    do {
        more = STROBJ_bEnum(pstro, &count, &pos);
        // STROBJ_bEnum returns true while more batches follow; a batch without positions is
        // handled as empty.
        if (!pos) count = 0;
        for (ULONG i = 0; i < count; ++i) {
            const GLYPHPOS& gp = pos[i];
            if (!gp.pgdf || !gp.pgdf->pgb) continue;
            const GLYPHBITS* gb = gp.pgdf->pgb;
            // When GreyOf gives nothing for the glyph, it falls back to the one-bit bitmap below.
            if (const GreyGlyph* grey = smooth ? GreyOf(gb) : nullptr) {
                const LONG left = gp.ptl.x + grey->left, top = gp.ptl.y + grey->top;
                BlendCoverage(pso, clipTo({left, top, left + grey->width, top + grey->height}), left, top, *grey,
                              fore.color);
                continue;
            }
            if (gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
            Coverage cov;
            cov.left = gp.ptl.x + gb->ptlOrigin.x;
            cov.top = gp.ptl.y + gb->ptlOrigin.y;
            cov.width = gb->sizlBitmap.cx;
            cov.height = gb->sizlBitmap.cy;
            // Rows of the one-bit bitmap are whole bytes: a width of 10 pixels gives (10+7)/8 = 2
            // bytes.
            cov.stride = (gb->sizlBitmap.cx + 7) / 8;
            cov.data = reinterpret_cast<const BYTE*>(gb) + offsetof(GLYPHBITS, aj);
            cov.bits = true;
            PaintCoverage(pso, clipTo({cov.left, cov.top, cov.left + cov.width, cov.top + cov.height}), cov, fore,
                          mix);
        }
    } while (more);
    // Extra rectangles: a list that ends with an all-zero one.
    for (RECTL* r = prclExtra; r && (r->left || r->top || r->right || r->bottom); ++r)
        PaintRects(pso, clipTo(*r), fore, mix);
    return TRUE;
}
