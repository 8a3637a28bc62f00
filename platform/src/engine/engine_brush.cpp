// Brush objects: solid colours, pattern and hatch brushes, and the driver's
// realisation of them through its DrvRealizeBrush.
#include <set>

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// Find and DeleteBrushObj cast a BRUSHOBJ pointer back to its Brush, which needs bo to stay the
// first member.
struct Brush {
    BRUSHOBJ bo{};
    SURFOBJ* target = nullptr;
    HSURF pattern = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = HS_DDI_MAX;
    bool transparentBackground = false;
    std::vector<std::uint64_t> realization; // the driver's block, 8-byte aligned
    // Set around the driver's DrvRealizeBrush so a call back into BRUSHOBJ_pvGetRbrush from it
    // returns null instead of realising again.
    bool realizing = false;
};

// Every BRUSHOBJ made here is registered; pointers not in the set are never treated as a Brush.
std::set<const BRUSHOBJ*>& Live() {
    static std::set<const BRUSHOBJ*> live;
    return live;
}

// The set is checked under the object lock, but the returned Brush is used after the lock is
// released.
Brush* Find(BRUSHOBJ* pbo) {
    std::lock_guard g(ObjectLock());
    return pbo && Live().count(pbo) ? reinterpret_cast<Brush*>(pbo) : nullptr;
}

Brush* NewBrush() {
    auto* b = new Brush;
    std::lock_guard g(ObjectLock());
    Live().insert(&b->bo);
    return b;
}

// Rows of the 8 x 8 standard hatches, most significant bit leftmost; a 0 bit
// is hatch colour.
const BYTE kHatches[6][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}, // horizontal
    {0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7}, // vertical
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE}, // forward diagonal
    {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}, // backward diagonal
    {0xF7, 0xF7, 0xF7, 0xF7, 0x00, 0xF7, 0xF7, 0xF7}, // cross
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E}, // diagonal cross
};

} // namespace

// Any iSolidColor other than 0xFFFFFFFF marks the brush as solid to RealizeForEngine and the
// driver queries.
BRUSHOBJ* CreateSolidBrushObj(ULONG pixel) {
    Brush* b = NewBrush();
    b->bo.iSolidColor = pixel;
    return &b->bo;
}

BRUSHOBJ* CreatePatternBrushObj(SURFOBJ* target, HSURF pattern, XLATEOBJ* xlate, ULONG iHatch,
                                bool transparentBackground) {
    if (!FindSurface(pattern)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Brush* b = NewBrush();
    // 0xFFFFFFFF marks a non-solid brush, which sends realisation to the pattern surface.
    b->bo.iSolidColor = 0xFFFFFFFF;
    b->target = target;
    b->pattern = pattern;
    b->xlate = xlate;
    b->hatch = iHatch;
    b->transparentBackground = transparentBackground;
    return &b->bo;
}

// The brush leaves the registry under the lock and is freed outside it; an unknown pointer, or a
// second delete, returns without effect.
void DeleteBrushObj(BRUSHOBJ* pbo) {
    {
        std::lock_guard g(ObjectLock());
        if (!pbo || !Live().erase(pbo)) return;
    }
    delete reinterpret_cast<Brush*>(pbo);
}

HSURF CreateHatchSurface(ULONG hatchStyle) {
    if (hatchStyle >= HS_DDI_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An 8 × 8 one-bit surface, top-down, whose one byte per row comes from the hatch table.
    HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap({8, 8}, 4, BMF_1BPP, BMF_TOPDOWN, nullptr));
    SURFOBJ* so = EngLockSurface(h);
    for (int y = 0; y < 8; ++y) ScanLine(so, y)[0] = kHatches[hatchStyle][y];
    return h;
}

ULONG BrushPixels::At(LONG x, LONG y, bool& draw) const {
    if (solid) {
        draw = true;
        return color;
    }
    // C++'s % keeps the sign of the dividend, so negative offsets are wrapped back: x = -3 with
    // origin 0 and width 8 gives -3, then 5.
    LONG tx = (x - origin.x) % width, ty = (y - origin.y) % height;
    if (tx < 0) tx += width;
    if (ty < 0) ty += height;
    size_t i = static_cast<size_t>(ty) * width + tx;
    draw = opaque[i] != 0;
    return tile[i];
}

bool RealizeForEngine(BRUSHOBJ* pbo, const SURFOBJ* target, POINTL* origin, BrushPixels& out) {
    out = BrushPixels{};
    if (!pbo) return false;
    if (pbo->iSolidColor != 0xFFFFFFFF) {
        out.valid = true;
        out.solid = true;
        // Solid colours are masked to the target format; patterns are read row by row and
        // converted through the brush's translation.
        out.color = pbo->iSolidColor & PixelMask(target->iBitmapFormat);
        return true;
    }
    Brush* b = Find(pbo);
    if (!b) return false;
    Surface* pat = FindSurface(b->pattern);
    if (!pat || !IsDrawable(&pat->so)) return false;
    const SURFOBJ* ps = &pat->so;
    PixelConverter conv(ps->iBitmapFormat, target->iBitmapFormat, b->xlate);
    out.valid = true;
    out.solid = false;
    out.width = ps->sizlBitmap.cx;
    out.height = ps->sizlBitmap.cy;
    out.origin = origin ? *origin : POINTL{0, 0};
    size_t n = static_cast<size_t>(out.width) * out.height;
    out.tile.resize(n);
    out.opaque.assign(n, 1);
    std::vector<ULONG> raw(out.width);
    for (LONG y = 0; y < out.height; ++y) {
        ReadPixels(ps, 0, y, out.width, raw.data());
        for (LONG x = 0; x < out.width; ++x) {
            size_t i = static_cast<size_t>(y) * out.width + x;
            out.tile[i] = conv(raw[x]);
            // With a transparent background, one-bit pattern pixels of value 1 are marked not to
            // be drawn.
            if (b->transparentBackground && ps->iBitmapFormat == BMF_1BPP && raw[x] == 1) out.opaque[i] = 0;
        }
    }
    return true;
}

} // namespace platform::engine

using namespace platform::engine;

PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    Brush* b = Find(pbo);
    if (!b || cj == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        // Rounded up to whole 8-byte units (13 bytes gives 2 units, 16 bytes), zeroed, replacing
        // any earlier block.
        b->realization.assign((static_cast<size_t>(cj) + 7) / 8, 0);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return b->realization.data();
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    if (!pbo) return nullptr;
    // A stored realisation is returned as is; otherwise only a pattern brush with a target can be
    // realised, through the device's DrvRealizeBrush.
    if (pbo->pvRbrush) return pbo->pvRbrush;
    Brush* b = Find(pbo);
    if (!b || pbo->iSolidColor != 0xFFFFFFFF || !b->target || b->realizing) return nullptr;
    auto realize = FromPfn<PFN_DrvRealizeBrush>(DeviceFunction(b->target->hdev, INDEX_DrvRealizeBrush));
    SURFOBJ* pattern = EngLockSurface(b->pattern);
    if (!realize || !pattern) return nullptr;
    b->realizing = true;
    BOOL ok = realize(pbo, b->target, pattern, nullptr, b->xlate, b->hatch);
    b->realizing = false;
    if (!ok) return nullptr;
    // A driver that realised without storing the block still gets it back.
    if (!pbo->pvRbrush && !b->realization.empty()) pbo->pvRbrush = b->realization.data();
    return pbo->pvRbrush;
}

// A null brush reads as 0xFFFFFFFF, the non-solid marker.
ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo) { return pbo ? pbo->iSolidColor : 0xFFFFFFFF; }
