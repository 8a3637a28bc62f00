// Engine objects behind the handles and object pointers of the driver
// interface, and the pixel helpers the engine's drawing shares.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine.h"

namespace platform::engine {

// One lock for every engine object table; drawing itself runs unlocked.
std::mutex& ObjectLock();

struct Surface {
    SURFOBJ so{};
    std::unique_ptr<BYTE[]> ownBits; // the bits, when the surface holds its own
    FLONG hooks = 0;
    bool banding = false;
    HPALETTE palette = nullptr;
};

struct Device {
    std::vector<DRVFN> functions;
    DHPDEV dhpdev = nullptr;
    bool aborted = false;
};

struct Palette {
    ULONG mode = PAL_INDEXED;
    std::vector<ULONG> colors; // 0x00BBGGRR for indexed palettes
    bool grayRamp = false;     // entry i is gray level i (the page palette)
};

// Engine surfaces by handle or by their SURFOBJ (null for anything else).
Surface* FindSurface(HSURF hsurf);
Surface* FindSurface(const SURFOBJ* pso);
Device* FindDevice(HDEV hdev);
std::shared_ptr<const Palette> FindPalette(HPALETTE hpal);

// ---- Pixels --------------------------------------------------------------------

ULONG BitsPerPixel(ULONG format);
ULONG PixelMask(ULONG format);
// A surface the engine can read and write: bits present, format known, size sane.
bool IsDrawable(const SURFOBJ* pso);
inline BYTE* ScanLine(const SURFOBJ* pso, LONG y) {
    return static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
}
// Reads `count` pixels of row y from x as raw values (24/32 bits: 0x00RRGGBB).
void ReadPixels(const SURFOBJ* pso, LONG x, LONG y, LONG count, ULONG* out);
void WritePixels(const SURFOBJ* pso, LONG x, LONG y, LONG count, const ULONG* in);
// Whether two surfaces' pixel memory overlaps.
bool Overlaps(const SURFOBJ* a, const SURFOBJ* b);
// Changes the pixels of `r` a row at a time: each row is read into `row`,
// `pixel(x, y, value)` may change any value in place, and the row is written
// back. `row` is the caller's so that one buffer serves many rectangles.
template <class F> void UpdateRect(const SURFOBJ* pso, const RECTL& r, std::vector<ULONG>& row, F&& pixel) {
    LONG w = r.right - r.left;
    row.resize(w);
    for (LONG y = r.top; y < r.bottom; ++y) {
        ReadPixels(pso, r.left, y, w, row.data());
        for (LONG i = 0; i < w; ++i) pixel(r.left + i, y, row[i]);
        WritePixels(pso, r.left, y, w, row.data());
    }
}

// Converts raw pixels of one format into pixels of the destination format.
class PixelConverter {
public:
    PixelConverter(ULONG srcFormat, ULONG dstFormat, XLATEOBJ* pxlo);
    ULONG operator()(ULONG pixel) const;
    void Row(const ULONG* in, LONG count, ULONG* out) const;
    bool IsIdentity() const { return identity_; }
    // RGB source onto the gray page: each pixel's luminance.
    bool IsRgbToGray() const { return rgbToGray_; }

private:
    ULONG srcFormat_, dstFormat_;
    XLATEOBJ* xlo_;
    const struct Xlate* engineXlate_ = nullptr;
    std::vector<ULONG> table_; // indexed sources
    bool identity_ = false;
    bool rgbToGray_ = false;
    bool rgbToRgb_ = false; // colour to colour through the engine's translation: the colour itself
};

// The engine's translation object behind an XLATEOBJ it created.
struct Xlate {
    XLATEOBJ xo{};
    ULONG srcFormat = 0, dstFormat = 0;
    std::vector<ULONG> srcColors; // 0x00BBGGRR
    std::shared_ptr<const Palette> dstPal;
    std::vector<ULONG> table;
    ULONG Map(ULONG pixel) const;
};
const Xlate* FindXlate(const XLATEOBJ* pxlo);
bool IsIndexedFormat(ULONG format);

// Red, green and blue to gray level, as the page's gray palette sees it.
inline BYTE Luminance(ULONG r, ULONG g, ULONG b) { return static_cast<BYTE>((77 * r + 151 * g + 28 * b) >> 8); }
// RGB (0x00RRGGBB) to gray level.
inline ULONG Luminance(ULONG rgb) { return Luminance((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// A colour (0x00RRGGBB) as a pixel of the destination format/palette.
ULONG RgbToPixel(ULONG rgb, ULONG dstFormat, const Palette* dstPal);
// A pixel's colour (0x00RRGGBB) under the surface's palette.
ULONG PixelToRgb(ULONG pixel, ULONG format, const Palette* pal);

// ---- Clipping ------------------------------------------------------------------

// The rectangles to draw in: the clip object's region within `bounds` (already
// inside the surface). False when the clip object is unusable.
bool ClipRects(CLIPOBJ* pco, const RECTL& bounds, std::vector<RECTL>& out);
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }
inline RECTL SurfaceRect(const SURFOBJ* pso) { return {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy}; }

// ---- Brushes and mixes ---------------------------------------------------------

// The engine's own view of a brush: a solid pixel or a tile of pixels.
struct BrushPixels {
    bool valid = false;
    bool solid = true;
    ULONG color = 0;
    LONG width = 0, height = 0;
    std::vector<ULONG> tile;
    std::vector<BYTE> opaque; // 0 where a transparent background shows through
    POINTL origin{0, 0};
    ULONG At(LONG x, LONG y, bool& draw) const;
};
bool RealizeForEngine(BRUSHOBJ* pbo, const SURFOBJ* target, POINTL* origin, BrushPixels& out);

// Binary raster operation (R2_* code) of pen P and destination D.
inline ULONG Rop2(ULONG code, ULONG p, ULONG d) {
    ULONG r = (code - 1) & 0xF, v = 0;
    if (r & 8) v |= p & d;
    if (r & 4) v |= p & ~d;
    if (r & 2) v |= ~p & d;
    if (r & 1) v |= ~p & ~d;
    return v;
}

// A coverage mask in surface coordinates: pixels with a non-zero byte are drawn.
struct Coverage {
    LONG left = 0, top = 0, width = 0, height = 0;
    LONG stride = 0;
    const BYTE* data = nullptr;
    bool bits = false; // one bit per pixel, most significant bit first
    // Pixel x (from `left`) of a mask row.
    bool Covered(const BYTE* row, LONG x) const { return bits ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] != 0; }
};
// A glyph as screens show it: grey-scale coverage (0-255), its own origin
// (from the glyph's position) and size.
struct GreyGlyph {
    LONG left = 0, top = 0, width = 0, height = 0;
    std::vector<BYTE> coverage;
};
// The screen glyph of one of the engine's one-bit glyphs; null for others.
const GreyGlyph* GreyOf(const GLYPHBITS* bits);
// Blends the brush's solid colour into a 32-bit surface by the coverage.
void BlendCoverage(const SURFOBJ* pso, const std::vector<RECTL>& clip, LONG left, LONG top, const GreyGlyph& glyph,
                   ULONG color);

// Paints the covered pixels inside the clip rectangles with the brush and mix.
void PaintCoverage(const SURFOBJ* pso, const std::vector<RECTL>& clip, const Coverage& cov,
                   const BrushPixels& brush, MIX mix);
// Paints whole rectangles.
void PaintRects(const SURFOBJ* pso, const std::vector<RECTL>& rects, const BrushPixels& brush, MIX mix);

} // namespace platform::engine
