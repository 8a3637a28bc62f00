// Brushes for the drawing tests, made as GDI makes them for a device surface.
#pragma once

#include <array>

#include "draw/rbrush.h"
#include "gdi_standin.h"

namespace brushes {

// A brush object whose realisation goes through the driver; owns what it made.
class Brush {
public:
    // A standard hatch, black on white.
    static Brush Hatch(const gdistandin::DeviceContext& dc, ULONG hatch);
    // An 8 x 8 one-bit pattern (rows top to bottom, bit 1 = second colour).
    static Brush Pattern(const gdistandin::DeviceContext& dc, const std::array<BYTE, 8>& rows,
                         COLORREF first = RGB(0, 0, 0), COLORREF second = RGB(255, 255, 255), LONG height = 8);
    Brush(Brush&& other) noexcept;
    ~Brush();

    BRUSHOBJ* obj() const { return brush_; }
    RBRUSH* Realized() const { return static_cast<RBRUSH*>(BRUSHOBJ_pvGetRbrush(brush_)); }

private:
    Brush() = default;
    HSURF pattern_ = nullptr;
    HPALETTE palette_ = nullptr;
    XLATEOBJ* xlate_ = nullptr;
    BRUSHOBJ* brush_ = nullptr;
};

// Bit (x, y) of a realised device pattern: 1 white, 0 black.
int PatternBit(RBRUSH* rb, int x, int y);

} // namespace brushes
