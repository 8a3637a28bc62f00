#include "brush_support.h"

using namespace platform::engine;

namespace brushes {

Brush Brush::Hatch(const gdistandin::DeviceContext& dc, ULONG hatch) {
    Brush b;
    b.pattern_ = CreateHatchSurface(hatch);
    ULONG colors[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};
    b.palette_ = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    b.xlate_ = CreateXlate(BMF_1BPP, b.palette_, BMF_8BPP, SurfacePalette(dc.surface));
    b.brush_ = CreatePatternBrushObj(dc.surface, b.pattern_, b.xlate_, hatch, false);
    return b;
}

Brush Brush::Pattern(const gdistandin::DeviceContext& dc, const std::array<BYTE, 8>& rows, COLORREF first,
                     COLORREF second, LONG height) {
    Brush b;
    HBITMAP bmp = EngCreateBitmap({8, height}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
    b.pattern_ = reinterpret_cast<HSURF>(bmp);
    SURFOBJ* so = EngLockSurface(b.pattern_);
    for (LONG y = 0; y < height; ++y) {
        static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = rows[static_cast<std::size_t>(y % 8)];
    }
    ULONG colors[2] = {first, second};
    b.palette_ = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    b.xlate_ = CreateXlate(BMF_1BPP, b.palette_, BMF_8BPP, SurfacePalette(dc.surface));
    b.brush_ = CreatePatternBrushObj(dc.surface, b.pattern_, b.xlate_, HS_DDI_MAX, false);
    return b;
}

Brush::Brush(Brush&& other) noexcept
    : pattern_(other.pattern_), palette_(other.palette_), xlate_(other.xlate_), brush_(other.brush_) {
    other.pattern_ = nullptr;
    other.palette_ = nullptr;
    other.xlate_ = nullptr;
    other.brush_ = nullptr;
}

Brush::~Brush() {
    if (brush_) {
        DeleteBrushObj(brush_);
    }
    if (xlate_) {
        DeleteXlate(xlate_);
    }
    if (palette_) {
        EngDeletePalette(palette_);
    }
    if (pattern_) {
        EngDeleteSurface(pattern_);
    }
}

int PatternBit(RBRUSH* rb, int x, int y) { return (DevicePatternRow(rb, y)[x / 8] >> (7 - x % 8)) & 1; }

} // namespace brushes
