// Lines, shapes and fills of a device context, handed to the DC's hooks as
// paths, brushes and clip objects.
#include <cmath>

#include "gdi_internal.h"
#include "platform/win_errors.h"

using namespace platform::gdi;

namespace {

POINTFIX Fix(POINTL p) { return {p.x * 16, p.y * 16}; }

struct PathHolder {
    PATHOBJ* po = EngCreatePath();
    ~PathHolder() { EngDeletePath(po); }
    void Move(POINTL p) { PATHOBJ_bMoveTo(po, Fix(p)); }
    void Line(POINTL p) {
        POINTFIX f = Fix(p);
        PATHOBJ_bPolyLineTo(po, &f, 1);
    }
    RECTL Bounds() const {
        RECTFX r;
        PATHOBJ_vGetBounds(po, &r);
        return {r.xLeft >> 4, r.yTop >> 4, (r.xRight >> 4) + 2, (r.yBottom >> 4) + 2};
    }
};

// The pen as line attributes; false for the null pen.
bool PenAttrs(const PenObject& pen, LINEATTRS& la, std::vector<FLOAT_LONG>& style) {
    if (pen.style == PS_NULL) return false;
    la = LINEATTRS{};
    static const std::vector<LONG> kStyles[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    if (pen.width > 1) {
        la.fl = LA_GEOMETRIC;
        la.elWidth.e = static_cast<FLOATL>(pen.width);
        la.iEndCap = ENDCAP_ROUND;
        la.iJoin = JOIN_ROUND;
    } else if (pen.style > PS_SOLID) {
        for (LONG v : kStyles[pen.style]) style.push_back(FLOAT_LONG{.l = v});
        la.fl = LA_STYLED;
        la.cstyle = static_cast<ULONG>(style.size());
        la.pstyle = style.data();
    }
    return true;
}

bool Stroke(DeviceContext& dc, PathHolder& path) {
    LINEATTRS la;
    std::vector<FLOAT_LONG> style;
    if (!dc.state.pen || !PenAttrs(*dc.state.pen, la, style)) return true;
    CallObjects objs;
    RECTL b = path.Bounds();
    LONG grow = dc.state.pen->width;
    RECTL bounds{b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
    POINTL org{dc.state.brushOrg.x, dc.state.brushOrg.y};
    SettleFill(dc);
    return dc.hooks.strokePath(dc.surface, path.po, objs.Clip(dc, bounds), nullptr, objs.Solid(dc, dc.state.pen->color),
                               &org, &la, Mix(dc.state.rop2));
}

bool Fill(DeviceContext& dc, PathHolder& path, FLONG options = FP_ALTERNATEMODE) {
    if (!dc.state.brush || dc.state.brush->kind == BrushObject::Null) return true;
    CallObjects objs;
    POINTL org{dc.state.brushOrg.x, dc.state.brushOrg.y};
    BRUSHOBJ* bo = objs.Brush(dc, *dc.state.brush);
    SettleFill(dc);
    return bo && dc.hooks.fillPath(dc.surface, path.po, objs.Clip(dc, path.Bounds()), bo, &org, Mix(dc.state.rop2),
                                   options);
}

std::shared_ptr<DeviceContext> DrawableDC(HDC hdc) {
    auto dc = LookupDC(hdc);
    if (dc && !dc->surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

bool Pattern(DeviceContext& dc, const RECTL& device, BRUSHOBJ* bo, ROP4 rop4) {
    // One colour over a whole picture: the colour its pixels wait for.
    if (rop4 == 0xF0F0 && bo && FillLater(dc, device, bo->iSolidColor)) return true;
    SettleFill(dc);
    CallObjects objs;
    RECTL r = device;
    POINTL org{dc.state.brushOrg.x, dc.state.brushOrg.y};
    return dc.hooks.bitBlt(dc.surface, nullptr, nullptr, objs.Clip(dc, r), nullptr, &r, nullptr, nullptr, bo, &org,
                           rop4);
}

} // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    if (KeepsBands(hdc)) KeepForBands(hdc, [x, y](HDC d) { return LineTo(d, x, y); });
    auto dc = DrawableDC(hdc);
    if (!dc) return FALSE;
    PathHolder path;
    path.Move(ToDevice(*dc, dc->state.current.x, dc->state.current.y));
    path.Line(ToDevice(*dc, x, y));
    dc->state.current = {x, y};
    return Stroke(*dc, path) ? TRUE : FALSE;
}

namespace {

// Polyline and Polygon: the call is kept for later bands (`again` replays
// it), checked, and its points traced as one figure that `draw` finishes.
template <class Draw>
BOOL DrawPoints(HDC hdc, const POINT* pts, int count, BOOL (*again)(HDC, const POINT*, int), Draw draw) {
    if (pts && count >= 2 && KeepsBands(hdc))
        KeepForBands(hdc, [again, v = std::vector<POINT>(pts, pts + count)](HDC d) {
            return again(d, v.data(), static_cast<int>(v.size()));
        });
    auto dc = DrawableDC(hdc);
    if (!dc || !pts || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PathHolder path;
    path.Move(ToDevice(*dc, pts[0].x, pts[0].y));
    for (int i = 1; i < count; ++i) path.Line(ToDevice(*dc, pts[i].x, pts[i].y));
    return draw(*dc, path) ? TRUE : FALSE;
}

} // namespace

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    return DrawPoints(hdc, pts, count, Polyline, [](DeviceContext& dc, PathHolder& path) { return Stroke(dc, path); });
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    return DrawPoints(hdc, pts, count, Polygon, [](DeviceContext& dc, PathHolder& path) {
        PATHOBJ_bCloseFigure(path.po);
        return Fill(dc, path) && Stroke(dc, path);
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (KeepsBands(hdc)) KeepForBands(hdc, [=](HDC d) { return Rectangle(d, left, top, right, bottom); });
    auto dc = DrawableDC(hdc);
    if (!dc) return FALSE;
    RECTL r = ToDevice(*dc, {left, top, right, bottom});
    // The outline runs on the rectangle's last pixels; the interior lies inside it.
    PathHolder fill, outline;
    fill.Move({r.left, r.top});
    fill.Line({r.right - 1, r.top});
    fill.Line({r.right - 1, r.bottom - 1});
    fill.Line({r.left, r.bottom - 1});
    PATHOBJ_bCloseFigure(fill.po);
    outline.Move({r.left, r.top});
    outline.Line({r.right - 1, r.top});
    outline.Line({r.right - 1, r.bottom - 1});
    outline.Line({r.left, r.bottom - 1});
    PATHOBJ_bCloseFigure(outline.po);
    return Fill(*dc, fill) && Stroke(*dc, outline) ? TRUE : FALSE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (KeepsBands(hdc)) KeepForBands(hdc, [=](HDC d) { return Ellipse(d, left, top, right, bottom); });
    auto dc = DrawableDC(hdc);
    if (!dc) return FALSE;
    RECTL r = ToDevice(*dc, {left, top, right, bottom});
    // Four Bezier quarters inscribed in the rectangle's last pixels.
    double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
    double rx = (r.right - 1 - r.left) / 2.0, ry = (r.bottom - 1 - r.top) / 2.0, k = 0.5522847498;
    auto F = [](double x, double y) { return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))}; };
    PathHolder path;
    PATHOBJ_bMoveTo(path.po, F(cx + rx, cy));
    POINTFIX curves[12] = {F(cx + rx, cy + k * ry), F(cx + k * rx, cy + ry), F(cx, cy + ry),
                           F(cx - k * rx, cy + ry), F(cx - rx, cy + k * ry), F(cx - rx, cy),
                           F(cx - rx, cy - k * ry), F(cx - k * rx, cy - ry), F(cx, cy - ry),
                           F(cx + k * rx, cy - ry), F(cx + rx, cy - k * ry), F(cx + rx, cy)};
    PATHOBJ_bPolyBezierTo(path.po, curves, 12);
    PATHOBJ_bCloseFigure(path.po);
    return Fill(*dc, path) && Stroke(*dc, path) ? TRUE : FALSE;
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    // The kept call holds the brush itself: the handle may be deleted before the page ends.
    if (auto kept = Lookup<BrushObject>(brush); rc && kept && KeepsBands(hdc))
        KeepForBands(hdc, [r = *rc, kept](HDC d) {
            HBRUSH h = static_cast<HBRUSH>(InsertObject(kept));
            int n = FillRect(d, &r, h);
            RemoveObject(h);
            return n;
        });
    auto dc = DrawableDC(hdc);
    auto b = Lookup<BrushObject>(brush);
    if (!dc || !rc || !b) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RECTL r = ToDevice(*dc, *rc);
    if (r.left >= r.right || r.top >= r.bottom || b->kind == BrushObject::Null) return 1;
    CallObjects objs;
    BRUSHOBJ* bo = objs.Brush(*dc, *b);
    return bo && Pattern(*dc, r, bo, 0xF0F0) ? 1 : 0;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    if (KeepsBands(hdc)) KeepForBands(hdc, [=](HDC d) { return PatBlt(d, x, y, w, h, rop); });
    auto dc = DrawableDC(hdc);
    if (!dc) return FALSE;
    ULONG rop3 = (rop >> 16) & 0xFF;
    // Only the raster operations without a source belong here.
    if (((rop3 >> 2) ^ rop3) & 0x33) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t x2 = static_cast<int64_t>(x) + w, y2 = static_cast<int64_t>(y) + h;
    RECTL r = ToDevice(*dc, {x, y, static_cast<LONG>(std::clamp<int64_t>(x2, INT32_MIN, INT32_MAX)),
                             static_cast<LONG>(std::clamp<int64_t>(y2, INT32_MIN, INT32_MAX))});
    if (r.left >= r.right || r.top >= r.bottom) return TRUE;
    CallObjects objs;
    BRUSHOBJ* bo = dc->state.brush ? objs.Brush(*dc, *dc->state.brush) : nullptr;
    if (!bo) bo = objs.Solid(*dc, 0);
    return Pattern(*dc, r, bo, rop3 | (rop3 << 8)) ? TRUE : FALSE;
}

BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG count, PVOID mesh, ULONG meshCount, ULONG mode) {
    if (vertices && count && count <= 0x10000 && mesh && meshCount <= 0x10000 && KeepsBands(hdc)) {
        size_t meshBytes = meshCount * (mode == GRADIENT_FILL_TRIANGLE ? sizeof(GRADIENT_TRIANGLE) : sizeof(GRADIENT_RECT));
        std::vector<BYTE> m(static_cast<const BYTE*>(mesh), static_cast<const BYTE*>(mesh) + meshBytes);
        KeepForBands(hdc, [v = std::vector<TRIVERTEX>(vertices, vertices + count), m, meshCount, mode](HDC d) {
            auto vs = v;
            auto ms = m;
            return GradientFill(d, vs.data(), static_cast<ULONG>(vs.size()), ms.data(), meshCount, mode);
        });
    }
    auto dc = DrawableDC(hdc);
    if (!dc || !vertices || !count || !mesh || count > 0x10000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<TRIVERTEX> dev(vertices, vertices + count);
    RECTL bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (TRIVERTEX& v : dev) {
        POINTL p = ToDevice(*dc, v.x, v.y);
        v.x = p.x;
        v.y = p.y;
        bounds = {std::min(bounds.left, p.x), std::min(bounds.top, p.y), std::max(bounds.right, p.x + 1),
                  std::max(bounds.bottom, p.y + 1)};
    }
    CallObjects objs;
    XLATEOBJ* x = objs.Xlate(BMF_24BPP, nullptr, *dc);
    POINTL org{0, 0};
    SettleFill(*dc);
    return dc->hooks.gradientFill(dc->surface, objs.Clip(*dc, bounds), x, dev.data(), count, mesh, meshCount,
                                  &bounds, &org, mode);
}
