// DrvBitBlt: pattern copies of realised brushes into a plain rectangle are
// painted straight into the page buffer; everything else goes to the engine.
#include <algorithm>
#include <cstring>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "draw/rbrush.h"
#include "platform/ddi_engine.h"
#include "trace/driver_trace.h"

namespace {

constexpr ROP4 kPatCopy = 0xF0F0;
constexpr LONG kTileSide = 8;
constexpr LONG kTileScale = kDevicePatternSide / kTileSide;

// The 8 x 8 gray tile of the brush's source pattern, or false for a pattern
// the fast path does not paint.
bool SourceTile(RBRUSH* rb, BYTE tile[kTileSide][kTileSide]) {
    if (rb->width != kTileSide || rb->height != kTileSide) {
        return false;
    }
    const BYTE* source = RbrushSource(rb);
    if (rb->format == BMF_1BPP) {
        for (LONG y = 0; y < kTileSide; ++y) {
            BYTE bits = source[y * 4];
            for (LONG x = 0; x < kTileSide; ++x) {
                tile[y][x] = (bits >> (7 - x)) & 1 ? 255 : 0;
            }
        }
        return true;
    }
    if (rb->format == BMF_8BPP) {
        std::memcpy(tile, source, kTileSide * kTileSide);
        return true;
    }
    return false;
}

bool SameRect(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fills the target rectangle (kept inside the page) with the brush's tile,
// enlarged to the device pattern size, its origin at the rectangle's corner.
bool PatternFill(PDEV* pdev, RBRUSH* rb, const RECTL& target) {
    BYTE tile[kTileSide][kTileSide];
    if (!SourceTile(rb, tile)) {
        return false;
    }
    SURFOBJ* page = pdev->psoBitmap;
    if (!page || !page->pvScan0) {
        return false;
    }
    RECTL r{std::max<LONG>(target.left, 0), std::max<LONG>(target.top, 0), std::min(target.right, page->sizlBitmap.cx),
            std::min(target.bottom, page->sizlBitmap.cy)};
    for (LONG y = r.top; y < r.bottom; ++y) {
        const BYTE* tileRow = tile[((y - target.top) / kTileScale) % kTileSide];
        BYTE* line = static_cast<BYTE*>(page->pvScan0) + static_cast<std::ptrdiff_t>(y) * page->lDelta;
        for (LONG x = r.left; x < r.right; ++x) {
            line[x] = tileRow[((x - target.left) / kTileScale) % kTileSide];
        }
    }
    return true;
}

bool TryPatternFastPath(PDEV* pdev, SURFOBJ* psoSrc, CLIPOBJ* pco, RECTL* prclTrg, BRUSHOBJ* pbo, ROP4 rop4) {
    if (psoSrc || !pbo || pbo->iSolidColor != 0xFFFFFFFF || (rop4 & 0xF) == ((rop4 >> 4) & 0xF)) {
        return false;
    }
    auto* rb = static_cast<RBRUSH*>(pbo->pvRbrush ? pbo->pvRbrush : BRUSHOBJ_pvGetRbrush(pbo));
    if (!rb || !pco || !prclTrg || pco->iDComplexity != DC_TRIVIAL || !SameRect(pco->rclBounds, *prclTrg)) {
        return false;
    }
    if (rop4 != kPatCopy) {
        return false;
    }
    return PatternFill(pdev, rb, *prclTrg);
}

} // namespace

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    PDEV* pdev = ValidatePDEVFromSurfObj(psoTrg);
    if (!pdev) {
        QV_TRACE(0, "! DrvBitBlt: invalid pPDev");
        return FALSE;
    }
    if (TryPatternFastPath(pdev, psoSrc, pco, prclTrg, pbo, rop4)) {
        return TRUE;
    }
    return EngBitBlt(pdev->psoBitmap, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}
