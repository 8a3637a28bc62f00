// EngGradientFill: rectangles shaded along one axis, and Gouraud-shaded
// triangles whose pixels and colours Cairo's mesh pattern computes.
#include "libraries/drawing_libraries.h"

#include <algorithm>
#include <cmath>

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

ULONG Channel(COLOR16 a, COLOR16 b, int64_t num, int64_t den) {
    int64_t v = a + (static_cast<int64_t>(b) - a) * num / den;
    return static_cast<ULONG>(std::clamp<int64_t>(v, 0, 0xFFFF) >> 8);
}

void FillRect(SURFOBJ* pso, const std::vector<RECTL>& clip, const PixelConverter& conv, const TRIVERTEX& v1,
              const TRIVERTEX& v2, bool vertical) {
    RECTL rc{std::min(v1.x, v2.x), std::min(v1.y, v2.y), std::max(v1.x, v2.x), std::max(v1.y, v2.y)};
    const TRIVERTEX& a = vertical ? (v1.y <= v2.y ? v1 : v2) : (v1.x <= v2.x ? v1 : v2);
    const TRIVERTEX& b = &a == &v1 ? v2 : v1;
    int64_t span =
        vertical ? static_cast<int64_t>(rc.bottom) - rc.top : static_cast<int64_t>(rc.right) - rc.left;
    if (span <= 0)
        return;
    std::vector<ULONG> row;
    for (const RECTL& c : clip) {
        RECTL r = Intersect(c, rc);
        if (IsEmpty(r))
            continue;
        LONG w = r.right - r.left;
        row.resize(w);
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG i = 0; i < w; ++i) {
                int64_t pos =
                    vertical ? static_cast<int64_t>(y) - rc.top : static_cast<int64_t>(r.left) + i - rc.left;
                ULONG rgb = (Channel(a.Red, b.Red, pos, span) << 16) |
                            (Channel(a.Green, b.Green, pos, span) << 8) | Channel(a.Blue, b.Blue, pos, span);
                row[i] = conv(rgb);
            }
            WritePixels(pso, r.left, y, w, row.data());
        }
    }
}

bool FillTriangle(SURFOBJ* pso, const std::vector<RECTL>& clip, const PixelConverter& conv,
                  const TRIVERTEX* v[3]) {
    RECTL box{v[0]->x, v[0]->y, v[0]->x, v[0]->y};
    for (int i = 1; i < 3; ++i) {
        box.left = std::min(box.left, v[i]->x);
        box.top = std::min(box.top, v[i]->y);
        box.right = std::max(box.right, v[i]->x);
        box.bottom = std::max(box.bottom, v[i]->y);
    }
    RECTL area{};
    bool any = false;
    for (const RECTL& c : clip) {
        RECTL r = Intersect(c, box);
        if (IsEmpty(r))
            continue;
        area = any ? RECTL{std::min(area.left, r.left), std::min(area.top, r.top),
                           std::max(area.right, r.right), std::max(area.bottom, r.bottom)}
                   : r;
        any = true;
    }
    if (!any)
        return true;
    LONG w = area.right - area.left, h = area.bottom - area.top;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, -area.left, -area.top);
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, v[0]->x, v[0]->y);
    cairo_mesh_pattern_line_to(mesh, v[1]->x, v[1]->y);
    cairo_mesh_pattern_line_to(mesh, v[2]->x, v[2]->y);
    for (unsigned i = 0; i < 3; ++i)
        cairo_mesh_pattern_set_corner_color_rgb(mesh, i, v[i]->Red / 65535.0, v[i]->Green / 65535.0,
                                                v[i]->Blue / 65535.0);
    cairo_mesh_pattern_end_patch(mesh);
    cairo_move_to(cr, v[0]->x, v[0]->y);
    cairo_line_to(cr, v[1]->x, v[1]->y);
    cairo_line_to(cr, v[2]->x, v[2]->y);
    cairo_close_path(cr);
    cairo_set_source(cr, mesh);
    cairo_fill(cr);
    cairo_pattern_destroy(mesh);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const BYTE* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<ULONG> row;
    for (const RECTL& c : clip) {
        RECTL r = Intersect(c, area);
        if (IsEmpty(r))
            continue;
        UpdateRect(pso, r, row, [&](LONG x, LONG y, ULONG& out) {
            const auto* px =
                reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y - area.top) * stride);
            uint32_t argb = px[x - area.left];
            if ((argb >> 24) == 0)
                return; // outside the triangle
            out = conv(argb & 0xFFFFFF);
        });
    }
    cairo_surface_destroy(surface);
    return true;
}

} // namespace
} // namespace platform::engine

using namespace platform::engine;

BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                     PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL*, ULONG ulMode) {
    if (!IsDrawable(psoDest) || !pVertex || nVertex == 0 || (!pMesh && nMesh) ||
        ulMode > GRADIENT_FILL_TRIANGLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL bounds = SurfaceRect(psoDest);
    if (prclExtents)
        bounds = Intersect(bounds, *prclExtents);
    std::vector<RECTL> clip;
    if (!ClipRects(pco, bounds, clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PixelConverter conv(BMF_24BPP, psoDest->iBitmapFormat, pxlo);
    for (ULONG m = 0; m < nMesh; ++m) {
        if (ulMode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(pMesh)[m];
            if (t.Vertex1 >= nVertex || t.Vertex2 >= nVertex || t.Vertex3 >= nVertex) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            const TRIVERTEX* v[3] = {&pVertex[t.Vertex1], &pVertex[t.Vertex2], &pVertex[t.Vertex3]};
            if (!FillTriangle(psoDest, clip, conv, v)) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return FALSE;
            }
        } else {
            const auto& g = static_cast<const GRADIENT_RECT*>(pMesh)[m];
            if (g.UpperLeft >= nVertex || g.LowerRight >= nVertex) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            FillRect(psoDest, clip, conv, pVertex[g.UpperLeft], pVertex[g.LowerRight],
                     ulMode == GRADIENT_FILL_RECT_V);
        }
    }
    return TRUE;
}
