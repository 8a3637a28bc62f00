// The watermark mask blended into the page: black stays black, white takes
// the watermark's gray, other grays are lightened toward white.
#include "printer/watermark.h"

#include "platform/ddi_types.h"

#include <algorithm>
#include <new>

namespace {

// The canvas the watermark is laid out on: the reduced page with N-up, else
// the drawing area.
void CanvasSize(const PDEV* pdev, LONG& w, LONG& h)
{
    const DEVDATA& dd = pdev->dd;
    const SHORT n = dd.pagesPerSheet;
    if (n == 2 || n == 4 || n == 9) {
        w = dd.PrintableSurfacePixel[0];
        h = dd.PrintableSurfacePixel[1];
    } else {
        w = static_cast<LONG>(dd.OrgSizePix[0]);
        h = static_cast<LONG>(dd.OrgSizePix[1]);
    }
}

bool BitmapBlendFlag(const PDEV* pdev) { return pdev->dd.watermark.bitmapMode != 0; }

} // namespace

BYTE TextWatermarkGray(int darknessPercent) { return static_cast<BYTE>((100 - darknessPercent) * 255 / 100); }

BYTE BlendPixel(BYTE q, BYTE m, int weight, bool blend)
{
    if (q == 255) return m;
    if (!blend || q == 0 || m == 255) return q;
    const int lift = q > 255 - weight ? (255 - q) * (383 - m) / 383 : weight * (383 - m) / 383;
    return static_cast<BYTE>(q + lift);
}

void BlendWatermark(BYTE* page, const BYTE* mask, size_t n, BlendRule rule, int darknessPercent)
{
    const BYTE textGray = TextWatermarkGray(darknessPercent);
    const int weight = rule == BlendRule::Text ? kTextWeight : kBitmapWeight;
    const bool blend = rule != BlendRule::BitmapCover;
    for (size_t i = 0; i < n; ++i) {
        BYTE m = mask[i];
        if (m == 255) continue;
        if (rule == BlendRule::Text) m = textGray;
        page[i] = BlendPixel(page[i], m, weight, blend);
    }
}

namespace {

BOOL DrawInto(PDEV* pdev)
{
    const WATERMARKINFO& wm = pdev->dd.watermark;
    const SURFOBJ* so = pdev->psoBitmap;
    if (!pdev->pGDIImage || !so) return FALSE;
    // The page buffer's own size bounds the blend, whatever the canvas is.
    const LONG pageW = so->sizlBitmap.cx;
    const LONG pageH = so->sizlBitmap.cy;
    if (pageW <= 0 || pageH <= 0 || static_cast<size_t>(pageW) * pageH > pdev->imageBytes) return FALSE;

    WatermarkMask mask;
    CanvasSize(pdev, mask.width, mask.height);
    if (mask.width <= 0 || mask.height <= 0) return FALSE;
    BlendRule rule;
    BOOL rendered = FALSE;
    if (wm.kind == 1) {
        // Blended straight from the drawing canvas: no page-sized mask.
        return BlendTextWatermark(pdev, mask.width, mask.height, pdev->pGDIImage, pageW, pageH);
    } else if (wm.kind == 2) {
        rule = BitmapBlendFlag(pdev) ? BlendRule::BitmapBlend : BlendRule::BitmapCover;
        rendered = RenderBitmapWatermark(pdev, mask);
    } else {
        return FALSE;
    }
    if (!rendered || mask.bytes.size() != static_cast<size_t>(mask.width) * mask.height) return FALSE;
    if (mask.left < 0 || mask.top < 0) return FALSE;
    const LONG rows = std::max<LONG>(0, std::min(mask.height, pageH - mask.top));
    const LONG cols = std::max<LONG>(0, std::min(mask.width, pageW - mask.left));
    for (LONG y = 0; y < rows; ++y)
        BlendWatermark(pdev->pGDIImage + static_cast<size_t>(mask.top + y) * pageW + mask.left,
                       mask.bytes.data() + static_cast<size_t>(y) * mask.width, static_cast<size_t>(cols), rule,
                       wm.darkness);
    return TRUE;
}

} // namespace

BOOL DrawWatermark(PDEV* pdev)
{
    // The masks and canvases are page-sized: running out of memory only
    // loses the watermark.
    try {
        return DrawInto(pdev);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
