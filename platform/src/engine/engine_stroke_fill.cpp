// Filling and stroking paths. Cairo decides which pixels a figure covers,
// without anti-aliasing as GDI draws; the engine then paints those pixels
// with the brush and mix itself.
#include "libraries/drawing_libraries.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine_path.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// Pen settings handed to Cairo. The defaults are a one-pixel cosmetic solid pen with butt caps and
// miter joins; EngFillPath and EngLineTo pass these as {}, and StyleOf returns them for a null
// LINEATTRS.
struct StrokeStyle {
    double width = 1.0;
    bool cosmetic = true;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    double miterLimit = 10.0;
    std::vector<double> dashes;
    double dashOffset = 0;
};

// Cosmetic pens, those without LA_GEOMETRIC, keep the default width, cap, join and miter limit;
// only geometric pens read them from the attributes.
StrokeStyle StyleOf(const LINEATTRS* la) {
    StrokeStyle s;
    if (!la)
        return s;
    s.cosmetic = !(la->fl & LA_GEOMETRIC);
    if (!s.cosmetic) {
        // A non-finite, zero or negative width falls back to 1, and a large one is capped at 1e5,
        // which also bounds the stroke margin and the mask size in DrawPath. For example 3.5 stays
        // 3.5 and NaN becomes 1.
        s.width =
            std::isfinite(la->elWidth.e) && la->elWidth.e > 0 ? std::min<double>(la->elWidth.e, 1e5) : 1.0;
        s.cap = la->iEndCap == ENDCAP_ROUND    ? CAIRO_LINE_CAP_ROUND
                : la->iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                               : CAIRO_LINE_CAP_BUTT;
        s.join = la->iJoin == JOIN_ROUND   ? CAIRO_LINE_JOIN_ROUND
                 : la->iJoin == JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                           : CAIRO_LINE_JOIN_MITER;
        // A miter limit below 1 or not finite keeps the default of 10.
        if (std::isfinite(la->eMiterLimit) && la->eMiterLimit >= 1)
            s.miterLimit = la->eMiterLimit;
    }
    // A dash pattern is used only for LA_STYLED with an array of 1 to 64 entries; any other count
    // leaves the line solid.
    if ((la->fl & LA_STYLED) && la->pstyle && la->cstyle > 0 && la->cstyle <= 64) {
        double total = 0;
        for (ULONG i = 0; i < la->cstyle; ++i) {
            // Cosmetic styles read the integer field and geometric ones the float field;
            // non-finite or non-positive entries become 0, so Cairo never receives a negative dash
            // length.
            double v = s.cosmetic ? la->pstyle[i].l : la->pstyle[i].e;
            s.dashes.push_back(std::isfinite(v) && v > 0 ? v : 0);
            total += s.dashes.back();
        }
        // An all-zero pattern gives Cairo nothing to measure dashes by, so clearing it strokes the
        // line solid instead.
        if (total <= 0)
            s.dashes.clear();
        // A style that starts with a gap begins one dash into the pattern.
        if (!s.dashes.empty() && (la->fl & LA_STARTGAP))
            s.dashOffset = s.dashes[0];
    }
    return s;
}

// FIX coordinates are 28.4 fixed point, so each is divided by 16. Strokes pass a shift of 0.5 to
// run on pixel centres: FIX 48 becomes 3.5, the middle of pixel column 3.
void AddPath(cairo_t* cr, const Path& p, double shift) {
    auto X = [&](FIX v) { return v / 16.0 + shift; };
    for (const Figure& f : p.figures) {
        cairo_move_to(cr, X(f.start.x), X(f.start.y));
        for (const Run& run : f.runs) {
            if (run.bezier) {
                // Bezier runs are consumed three points per curve; one or two trailing points that
                // do not complete a triple are not drawn.
                for (size_t i = 0; i + 2 < run.points.size(); i += 3)
                    cairo_curve_to(cr, X(run.points[i].x), X(run.points[i].y), X(run.points[i + 1].x),
                                   X(run.points[i + 1].y), X(run.points[i + 2].x), X(run.points[i + 2].y));
            } else {
                for (const POINTFIX& pt : run.points)
                    cairo_line_to(cr, X(pt.x), X(pt.y));
            }
        }
        // Only closed figures are closed in Cairo, so open ones get end caps and closed ones a
        // join at the start point.
        if (f.closed)
            cairo_close_path(cr);
    }
}

// Thin solid lines as GDI draws them: an open figure takes its first pixel
// and leaves its last one to whatever comes next, whichever way it runs.
// Cairo decides the pixels whose centres lie on a line's ends by its own tie
// rules, which differ with the slope and the direction; so each open figure
// is stroked, then its end pixel put back as it was before the figure and
// its start pixel covered.
void StrokeThin(cairo_t* cr, cairo_surface_t* surface, const RECTL& area, const Path& p,
                const StrokeStyle& style) {
    // The A8 mask holds one byte per pixel; rows are `stride` bytes apart as Cairo reports.
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](POINTFIX pt) -> unsigned char* {
        // Rounds the FIX point to the nearest pixel and makes it relative to `area`. For example
        // x=40 gives 2.5+0.5, floor 3, while x=39 gives 2.4375+0.5, floor 2. A pixel outside the
        // mask yields nullptr, so it is neither saved nor written.
        const int64_t x = static_cast<int64_t>(std::floor(pt.x / 16.0 + 0.5)) - area.left;
        const int64_t y = static_cast<int64_t>(std::floor(pt.y / 16.0 + 0.5)) - area.top;
        return x >= 0 && y >= 0 && x < area.right - area.left && y < area.bottom - area.top
                   ? data + y * stride + x
                   : nullptr;
    };
    // Width 1 with butt caps keeps each stroke from reaching past the pixel centres of its ends;
    // only the join comes from the style.
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, style.join);
    cairo_set_miter_limit(cr, style.miterLimit);
    for (const Figure& f : p.figures) {
        // Each figure is stroked on its own, so restoring its end pixel undoes only this figure's
        // stroke and keeps what earlier figures drew there.
        Path one;
        one.figures.push_back(f);
        // The end point is the last point of the last non-empty run, or the start point when every
        // run is empty.
        const POINTFIX* last = &f.start;
        for (const Run& run : f.runs)
            if (!run.points.empty())
                last = &run.points.back();
        // A figure whose last point equals its start is handled like a closed one and keeps every
        // pixel Cairo drew.
        const bool open = !f.closed && (last->x != f.start.x || last->y != f.start.y);
        // Flushing makes Cairo's pending drawing visible in the bytes read here; mark_dirty after
        // the direct writes tells Cairo before the next stroke.
        cairo_surface_flush(surface);
        unsigned char* end = open ? pixel(*last) : nullptr;
        const unsigned char before = end ? *end : 0;
        AddPath(cr, one, 0.5);
        cairo_stroke(cr);
        if (!open)
            continue;
        cairo_surface_flush(surface);
        if (end)
            *end = before;
        if (unsigned char* start = pixel(f.start))
            *start = 0xFF;
        cairo_surface_mark_dirty(surface);
    }
}

enum class Mode { Fill, Stroke };

// Renders the figure's coverage over `area` and paints it.
bool DrawPath(SURFOBJ* pso, const Path& path, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix, Mode mode,
              FLONG fillOptions, const StrokeStyle& style) {
    // The brush is realized before any drawing, so an unusable surface or brush fails the call
    // with nothing painted.
    BrushPixels brush;
    if (!IsDrawable(pso) || !RealizeForEngine(pbo, pso, org, brush)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    RECTFX b;
    // When PathBounds gives no bounds there is nothing to draw, and the call still succeeds.
    if (!PathBounds(path, b))
        return true;
    // A stroke can reach beyond the path by up to its width times the miter limit, plus 2 pixels
    // of slack. For example width 4 with limit 10 gives a margin of 42 pixels; fills use 2.
    double margin = mode == Mode::Stroke
                        ? style.width * (style.join == CAIRO_LINE_JOIN_MITER ? style.miterLimit : 1) + 2
                        : 2;
    // Clamping to ±1e9 before the LONG cast keeps huge FIX bounds representable.
    auto clampL = [](double v) { return static_cast<LONG>(std::clamp(v, -1e9, 1e9)); };
    RECTL box{clampL(std::floor(b.xLeft / 16.0 - margin)), clampL(std::floor(b.yTop / 16.0 - margin)),
              clampL(std::ceil(b.xRight / 16.0 + margin)), clampL(std::ceil(b.yBottom / 16.0 + margin))};
    // The mask covers only the part of the padded bounds that lies on the surface and, for a
    // non-trivial clip, inside the clip bounds.
    RECTL area = Intersect(box, SurfaceRect(pso));
    if (pco && pco->iDComplexity != DC_TRIVIAL)
        area = Intersect(area, pco->rclBounds);
    std::vector<RECTL> clip;
    if (!ClipRects(pco, area, clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // With no visible clip rectangle the call succeeds without allocating a mask.
    if (clip.empty())
        return true;
    LONG w = area.right - area.left, h = area.bottom - area.top;
    // A failed surface, for example a size Cairo refuses, is reported as out of memory.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // Without anti-aliasing every mask byte is 0 or 0xFF, so pixels are either painted or left.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Device coordinates are shifted so that area.left, area.top lands on the mask's first byte.
    cairo_translate(cr, -area.left, -area.top);
    // Strokes run through pixel centres; fills cover the pixels whose centres
    // lie inside, which leaves out the right and bottom edges as GDI does.
    if (mode == Mode::Stroke && style.cosmetic && style.width == 1 && style.dashes.empty()) {
        StrokeThin(cr, surface, area, path, style);
    } else if (mode == Mode::Fill) {
        AddPath(cr, path, 0.0);
        // FP_WINDINGMODE selects nonzero winding; without it the even-odd rule applies.
        cairo_set_fill_rule(cr, (fillOptions & FP_WINDINGMODE) ? CAIRO_FILL_RULE_WINDING
                                                               : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
    } else {
        AddPath(cr, path, 0.5);
        cairo_set_line_width(cr, style.width);
        cairo_set_line_cap(cr, style.cap);
        cairo_set_line_join(cr, style.join);
        cairo_set_miter_limit(cr, style.miterLimit);
        if (!style.dashes.empty())
            cairo_set_dash(cr, style.dashes.data(), static_cast<int>(style.dashes.size()), style.dashOffset);
        cairo_stroke(cr);
    }
    // The context is destroyed and the surface flushed before PaintCoverage reads the mask bytes.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Coverage cov;
    cov.left = area.left;
    cov.top = area.top;
    cov.width = w;
    cov.height = h;
    cov.stride = cairo_image_surface_get_stride(surface);
    cov.data = cairo_image_surface_get_data(surface);
    PaintCoverage(pso, clip, cov, brush, mix);
    // The mask is freed only after PaintCoverage, which reads its bytes through `cov`.
    cairo_surface_destroy(surface);
    return true;
}

// An unknown PATHOBJ sets ERROR_INVALID_PARAMETER here, so callers only have to return FALSE.
Path* Need(PATHOBJ* ppo) {
    Path* p = FindPath(ppo);
    if (!p)
        SetLastError(ERROR_INVALID_PARAMETER);
    return p;
}

} // namespace
} // namespace platform::engine

using namespace platform::engine;

// The XFORMOBJ is ignored; the path's points are used as device coordinates.
BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
    Path* p = Need(ppo);
    return p && DrawPath(pso, *p, pco, pbo, pptlBrushOrg, mix, Mode::Stroke, 0, StyleOf(plineattrs)) ? TRUE
                                                                                                     : FALSE;
}

BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
    Path* p = Need(ppo);
    return p && DrawPath(pso, *p, pco, pbo, pptlBrushOrg, mix, Mode::Fill, flOptions, {}) ? TRUE : FALSE;
}

// The fill is drawn first and the stroke on top, so outline pixels get the stroke's paint. A
// failed fill returns before the stroke.
BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
    Path* p = Need(ppo);
    if (!p)
        return FALSE;
    if (!DrawPath(pso, *p, pco, pboFill, pptlBrushOrg, mixFill, Mode::Fill, flOptions, {}))
        return FALSE;
    return DrawPath(pso, *p, pco, pboStroke, pptlBrushOrg, mixFill, Mode::Stroke, 0, StyleOf(plineattrs))
               ? TRUE
               : FALSE;
}

// Builds one open two-point figure and strokes it with the default pen, so it goes through
// StrokeThin: the first pixel is drawn and the last one is left.
BOOL EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*,
               MIX mix) {
    Path line;
    // Multiplies by 16 in 64 bits and clamps to the int range; for example 200000000 becomes 3.2e9
    // before the clamp and ends as INT_MAX.
    auto fix = [](LONG v) {
        return static_cast<FIX>(std::clamp<int64_t>(static_cast<int64_t>(v) * 16, INT_MIN, INT_MAX));
    };
    line.figures.push_back({{fix(x1), fix(y1)}, {{false, {{fix(x2), fix(y2)}}}}, false});
    return DrawPath(pso, line, pco, pbo, nullptr, mix, Mode::Stroke, 0, {}) ? TRUE : FALSE;
}
