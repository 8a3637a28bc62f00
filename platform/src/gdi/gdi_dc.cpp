// Device contexts: creation, state, saved states, coordinates and caps.
#include "gdi_internal.h"
#include "platform/win_errors.h"

namespace platform::gdi {

std::shared_ptr<DeviceContext> LookupDC(HDC hdc) {
    auto dc = Lookup<DeviceContext>(hdc);
    if (!dc) SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

POINTL ToDevice(const DeviceContext& dc, LONG x, LONG y) {
    const DcState& s = dc.state;
    int64_t dx = static_cast<int64_t>(x) - s.windowOrg.x + s.viewportOrg.x;
    int64_t dy = static_cast<int64_t>(y) - s.windowOrg.y + s.viewportOrg.y;
    // Right-to-left layout mirrors x about the surface's width.
    if ((s.layout & LAYOUT_RTL) && dc.surface) dx = dc.surface->sizlBitmap.cx - 1 - dx;
    auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, -(1 << 27), 1 << 27)); };
    return {clamp(dx), clamp(dy)};
}

RECTL ToDevice(const DeviceContext& dc, const RECTL& r) {
    POINTL a = ToDevice(dc, r.left, r.top), b = ToDevice(dc, r.right, r.bottom);
    if (dc.state.layout & LAYOUT_RTL) {
        // Mirrored edges: the exclusive right edge becomes the left one.
        ++a.x;
        ++b.x;
    }
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

ULONG Pixel(const DeviceContext& dc, COLORREF color) {
    return engine::ColorToPixel(color, dc.surface ? dc.surface->iBitmapFormat : BMF_8BPP, dc.palette);
}

CallObjects::~CallObjects() {
    for (auto* b : brushes) engine::DeleteBrushObj(b);
    for (auto* x : xlates) engine::DeleteXlate(x);
    for (auto* c : clips) EngDeleteClip(c);
}

XLATEOBJ* CallObjects::Xlate(ULONG srcFormat, HPALETTE srcPal, const DeviceContext& dc) {
    XLATEOBJ* x = engine::CreateXlate(srcFormat, srcPal, dc.surface->iBitmapFormat, dc.palette);
    if (x) xlates.push_back(x);
    return x;
}

BRUSHOBJ* CallObjects::Solid(const DeviceContext& dc, COLORREF color) {
    BRUSHOBJ* b = engine::CreateSolidBrushObj(Pixel(dc, color));
    brushes.push_back(b);
    return b;
}

BRUSHOBJ* CallObjects::Brush(const DeviceContext& dc, const BrushObject& b) {
    BRUSHOBJ* bo = nullptr;
    switch (b.kind) {
    case BrushObject::Null: return nullptr;
    case BrushObject::Solid: return Solid(dc, b.color);
    case BrushObject::Hatch: {
        // The hatch bitmap's 0 bits take the brush colour, its 1 bits the background.
        static HSURF hatches[HS_DIAGCROSS + 1] = {};
        if (!hatches[b.hatch]) hatches[b.hatch] = engine::CreateHatchSurface(static_cast<ULONG>(b.hatch));
        ULONG colors[2] = {b.color, dc.state.bkColor};
        HPALETTE pal = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
        XLATEOBJ* x = Xlate(BMF_1BPP, pal, dc);
        EngDeletePalette(pal);
        bo = engine::CreatePatternBrushObj(dc.surface, hatches[b.hatch], x, static_cast<ULONG>(b.hatch),
                                           dc.state.bkMode == TRANSPARENT);
        break;
    }
    case BrushObject::Pattern: {
        SettleFill(b.pattern.get());
        SURFOBJ* ps = b.pattern->so();
        XLATEOBJ* x = Xlate(ps->iBitmapFormat, b.pattern->palette, dc);
        bo = engine::CreatePatternBrushObj(dc.surface, b.pattern->surface, x, HS_DDI_MAX, false);
        break;
    }
    }
    if (bo) brushes.push_back(bo);
    return bo;
}

CLIPOBJ* CallObjects::Clip(const DeviceContext& dc, const RECTL& bounds, const RECTL* extra) {
    RECTL surface{0, 0, dc.surface->sizlBitmap.cx, dc.surface->sizlBitmap.cy};
    bool inside = bounds.left >= 0 && bounds.top >= 0 && bounds.right <= surface.right &&
                  bounds.bottom <= surface.bottom;
    CLIPOBJ* c;
    if (inside && !extra) {
        c = EngCreateClip();
        c->iDComplexity = DC_TRIVIAL;
        c->rclBounds = bounds;
    } else {
        RECTL r = surface;
        if (extra)
            r = {std::max(r.left, extra->left), std::max(r.top, extra->top), std::min(r.right, extra->right),
                 std::min(r.bottom, extra->bottom)};
        if (r.left >= r.right || r.top >= r.bottom) r = {0, 0, 0, 0};
        c = engine::CreateRegionClip({r});
        c->rclBounds = r;
    }
    clips.push_back(c);
    return c;
}

} // namespace platform::gdi

using namespace platform::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    std::shared_ptr<DeviceContext> source = hdc ? LookupDC(hdc) : nullptr;
    if (hdc && !source) return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    // A memory DC made for a mirrored DC is mirrored too: what is drawn into
    // it, text included, keeps its reading order when it is copied back.
    if (source) dc->state.layout = source->state.layout & LAYOUT_RTL;
    // A new memory DC holds the stock 1 x 1 one-bit bitmap until the caller
    // selects its own; every memory DC shares it, as on Windows.
    static const std::shared_ptr<BitmapObject> stockBitmap = [] {
        auto bm = std::make_shared<BitmapObject>();
        bm->stock = true;
        bm->surface = reinterpret_cast<HSURF>(EngCreateBitmap({1, 1}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
        InsertObject(bm);
        return bm;
    }();
    auto bm = stockBitmap;
    dc->state.bitmap = bm;
    dc->surface = bm->so();
    dc->state.pen = Lookup<PenObject>(GetStockObject(BLACK_PEN));
    dc->state.brush = Lookup<BrushObject>(GetStockObject(WHITE_BRUSH));
    dc->state.font = Lookup<FontObject>(GetStockObject(SYSTEM_FONT));
    GDIINFO& gi = dc->info;
    gi.ulVersion = 0x500;
    gi.ulTechnology = DT_RASDISPLAY;
    gi.ulHorzRes = gi.ulVertRes = 1;
    gi.cBitsPixel = 1;
    gi.cPlanes = 1;
    gi.ulLogPixelsX = gi.ulLogPixelsY = 96;
    gi.ulAspectX = gi.ulAspectY = 36;
    gi.ulAspectXY = 51;
    gi.ulHorzSize = 320;
    gi.ulVertSize = 240;
    return static_cast<HDC>(InsertObject(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (dc->printer) ClosePrinterDC(hdc, *dc);
    if (dc->state.bitmap) dc->state.bitmap->selected = false;
    for (auto& s : dc->saved)
        if (s.bitmap) s.bitmap->selected = false;
    dc->state = DcState{};
    dc->saved.clear();
    return RemoveObject(hdc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    const GDIINFO& gi = dc->info;
    switch (index) {
    case DRIVERVERSION: return static_cast<int>(gi.ulVersion);
    case TECHNOLOGY: return static_cast<int>(gi.ulTechnology);
    case HORZSIZE: return static_cast<int>(gi.ulHorzSize);
    case VERTSIZE: return static_cast<int>(gi.ulVertSize);
    case HORZRES: return static_cast<int>(gi.ulHorzRes);
    case VERTRES: return static_cast<int>(gi.ulVertRes);
    case BITSPIXEL: return static_cast<int>(gi.cBitsPixel);
    case PLANES: return static_cast<int>(gi.cPlanes);
    case NUMCOLORS: return gi.cBitsPixel <= 8 ? 1 << gi.cBitsPixel : -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case ASPECTX: return static_cast<int>(gi.ulAspectX);
    case ASPECTY: return static_cast<int>(gi.ulAspectY);
    case ASPECTXY: return static_cast<int>(gi.ulAspectXY);
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_GRAD_RECT | SB_GRAD_TRI;
    case LOGPIXELSX: return static_cast<int>(gi.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(gi.ulLogPixelsY);
    case PHYSICALWIDTH: return gi.ulTechnology == DT_RASPRINTER ? gi.szlPhysSize.cx : 0;
    case PHYSICALHEIGHT: return gi.ulTechnology == DT_RASPRINTER ? gi.szlPhysSize.cy : 0;
    case PHYSICALOFFSETX: return gi.ulTechnology == DT_RASPRINTER ? gi.ptlPhysOffset.x : 0;
    case PHYSICALOFFSETY: return gi.ulTechnology == DT_RASPRINTER ? gi.ptlPhysOffset.y : 0;
    default: return 0;
    }
}

int SaveDC(HDC hdc) {
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative: relative to the newest; positive: an absolute level.
    int level = nSavedDC < 0 ? n + 1 + nSavedDC : nSavedDC;
    if (nSavedDC == 0 || level < 1 || level > n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DcState restored = dc->saved[level - 1];
    dc->saved.resize(level - 1);
    if (dc->state.bitmap != restored.bitmap) {
        if (dc->state.bitmap) dc->state.bitmap->selected = false;
        if (restored.bitmap) {
            restored.bitmap->selected = true;
            dc->surface = restored.bitmap->so();
            dc->palette = restored.bitmap->palette;
        }
    }
    dc->state = restored;
    return TRUE;
}

template <class T> static T Swap(HDC hdc, T DcState::*field, T value, T failure) {
    auto dc = LookupDC(hdc);
    if (!dc) return failure;
    T old = dc->state.*field;
    dc->state.*field = value;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::textColor, c & 0xFFFFFF, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF c) { return Swap(hdc, &DcState::bkColor, c & 0xFFFFFF, CLR_INVALID); }
int SetBkMode(HDC hdc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Swap(hdc, &DcState::bkMode, mode, 0);
}
UINT SetTextAlign(HDC hdc, UINT align) { return Swap(hdc, &DcState::textAlign, align, GDI_ERROR); }
DWORD SetLayout(HDC hdc, DWORD layout) { return Swap(hdc, &DcState::layout, layout, GDI_ERROR); }
DWORD GetLayout(HDC hdc) {
    auto dc = LookupDC(hdc);
    return dc ? dc->state.layout : GDI_ERROR;
}
int SetROP2(HDC hdc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
    return Swap(hdc, &DcState::rop2, rop2, 0);
}
int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return Swap(hdc, &DcState::stretchMode, mode, 0);
}

static BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, POINT* old) {
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->state.*field;
    dc->state.*field = {x, y};
    return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::viewportOrg, x, y, old); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::windowOrg, x, y, old); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::brushOrg, x, y, old); }
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) { return SetPoint(hdc, &DcState::current, x, y, old); }
