#include "devdata/fill_devcaps.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/pdev.h"
#include "platform/ddi_engine.h"
#include "trace/driver_trace.h"

namespace {

constexpr FLONG kGraphicsCaps = GCAPS_HALFTONE | GCAPS_MONO_DITHER | GCAPS_ARBRUSHOPAQUE | GCAPS_ARBRUSHTEXT |
                                GCAPS_SCREENPRECISION | GCAPS_FONT_RASTERIZER | GCAPS_NUWINDINGFILL;
static_assert(kGraphicsCaps == 0xF0008410);
constexpr USHORT kDitherCell = 8;

struct Aspect {
    ULONG x, y, xy;
};

Aspect DeviceAspect(const DEVDATA& dd) {
#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    if (dd.xDpi == 600 && dd.yDpi == 600) {
        return {200, 200, 282};
    }
    return {dd.xDpi, dd.yDpi, dd.xDpi * 1414 / 1000};
#else
    (void)dd;
    return {600, 600, 848};
#endif
}

ULONG LogPixels(DWORD dpi, const DEVDATA& dd) {
    auto zoomed = static_cast<ULONG>(dpi * dd.zoom / 100);
    return static_cast<ULONG>(zoomed * dd.scale / 100);
}

ULONG Millimetres(LONG pixels, ULONG logPixels) {
    return logPixels == 0 ? 0 : static_cast<ULONG>(pixels * 25.4 / logPixels);
}

LONG HalfSlack(LONG physical, LONG printable) { return printable < physical ? (physical - printable) / 2 : 0; }

} // namespace

BOOL FillDevCaps(PDEV* pdev, ULONG cjCaps, ULONG* pGdiInfo) {
    const DEVDATA& dd = pdev->dd;
    GDIINFO gi{};
    gi.ulVersion = 0x500;
    gi.ulTechnology = DT_RASPRINTER;
    gi.cBitsPixel = 8;
    gi.cPlanes = 1;
    gi.ulHTOutputFormat = HT_FORMAT_8BPP;
    gi.xStyleStep = 1;
    gi.yStyleStep = 1;

    gi.ulLogPixelsX = LogPixels(dd.xDpi, dd);
    gi.ulLogPixelsY = LogPixels(dd.yDpi, dd);
    gi.ulDevicePelsDPI = gi.ulLogPixelsX;
    Aspect aspect = DeviceAspect(dd);
    gi.ulAspectX = aspect.x;
    gi.ulAspectY = aspect.y;
    gi.ulAspectXY = aspect.xy;
    if (dd.orientation == DMORIENT_LANDSCAPE) {
        std::swap(gi.ulLogPixelsX, gi.ulLogPixelsY);
        std::swap(gi.ulAspectX, gi.ulAspectY);
    }

    gi.ulHorzRes = static_cast<ULONG>(dd.PrintableSurfacePixel[0]);
    gi.ulVertRes = static_cast<ULONG>(dd.PrintableSurfacePixel[1]);
    gi.ulHorzSize = Millimetres(dd.PrintableSurfacePixel[0], gi.ulLogPixelsX);
    gi.ulVertSize = Millimetres(dd.PrintableSurfacePixel[1], gi.ulLogPixelsY);

    gi.szlPhysSize.cx = dd.EntireSurfacePixel[0];
    gi.szlPhysSize.cy = dd.EntireSurfacePixel[1];
    if (dd.zoom != 100) {
        gi.szlPhysSize.cx = static_cast<LONG>(gi.szlPhysSize.cx * dd.zoom / 100);
        gi.szlPhysSize.cy = static_cast<LONG>(gi.szlPhysSize.cy * dd.zoom / 100);
    }
    gi.ptlPhysOffset.x = HalfSlack(gi.szlPhysSize.cx, dd.PrintableSurfacePixel[0]);
    gi.ptlPhysOffset.y = HalfSlack(gi.szlPhysSize.cy, dd.PrintableSurfacePixel[1]);
    gi.denStyleStep = static_cast<LONG>(gi.ulLogPixelsX / 25);

    if (pGdiInfo) {
        std::memcpy(pGdiInfo, &gi, std::min<std::size_t>(cjCaps, sizeof gi));
    }
    return TRUE;
}

BOOL FillDevInfo(PDEV* pdev, ULONG cjDevInfo, DEVINFO* pDevInfo) {
    DEVINFO di{};
    di.flGraphicsCaps = kGraphicsCaps;
    di.iDitherFormat = BMF_8BPP;
    di.cxDither = kDitherCell;
    di.cyDither = kDitherCell;
    pdev->cxDither = kDitherCell;
    pdev->cyDither = kDitherCell;

    if (pdev->hPalette) {
        EngDeletePalette(pdev->hPalette);
        pdev->hPalette = nullptr;
    }
    ULONG grays[256];
    for (ULONG i = 0; i < 256; ++i) {
        grays[i] = i * 0x010101u;
    }
    pdev->hPalette = EngCreatePalette(PAL_INDEXED, 256, grays, 0, 0, 0);
    if (!pdev->hPalette) {
        QV_TRACE(0, "! FillDevInfo : FillDevInfo fail. ");
        return FALSE;
    }
    di.hpalDefault = pdev->hPalette;
    if (pDevInfo) {
        std::memcpy(pDevInfo, &di, std::min<std::size_t>(cjDevInfo, sizeof di));
    }
    return TRUE;
}
