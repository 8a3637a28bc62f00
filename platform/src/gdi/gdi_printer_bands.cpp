// Banding: a banded device's page is kept as a list of drawing calls and
// played once per band, each band seeing the page moved by its origin.
#include <climits>
#include <cstring>

#include "gdi_printer_internal.h"

namespace platform::gdi {
namespace {

// Drawing that goes nowhere, for the stand-in surface of a kept page.
template <class F> struct Nothing;
template <class... A> struct Nothing<BOOL (*)(A...)> {
    static BOOL Draw(A...) { return TRUE; }
};

engine::DrawHooks NoDrawing() {
    engine::DrawHooks h;
    h.bitBlt = Nothing<PFN_DrvBitBlt>::Draw;
    h.copyBits = Nothing<PFN_DrvCopyBits>::Draw;
    h.stretchBlt = Nothing<PFN_DrvStretchBlt>::Draw;
    h.plgBlt = Nothing<PFN_DrvPlgBlt>::Draw;
    h.alphaBlend = Nothing<PFN_DrvAlphaBlend>::Draw;
    h.gradientFill = Nothing<PFN_DrvGradientFill>::Draw;
    h.transparentBlt = Nothing<PFN_DrvTransparentBlt>::Draw;
    h.paint = Nothing<PFN_DrvPaint>::Draw;
    h.lineTo = Nothing<PFN_DrvLineTo>::Draw;
    h.strokePath = Nothing<PFN_DrvStrokePath>::Draw;
    h.fillPath = Nothing<PFN_DrvFillPath>::Draw;
    h.strokeAndFillPath = Nothing<PFN_DrvStrokeAndFillPath>::Draw;
    h.textOut = Nothing<PFN_DrvTextOut>::Draw;
    return h;
}

// A driver that never ends its page must not hold the application forever.
constexpr int kMaxBands = 100000;
constexpr int kMaxRepeats = 64;

} // namespace

bool KeepsBands(HDC hdc) {
    auto dc = Lookup<DeviceContext>(hdc);
    return dc && dc->printer && dc->printer->device.banded && dc->printer->inPage && !dc->printer->replaying;
}

void KeepForBands(HDC hdc, std::function<BOOL(HDC)> call) {
    auto dc = Lookup<DeviceContext>(hdc);
    if (dc && dc->printer) dc->printer->kept.push_back({dc->state, std::move(call)});
}

void KeepDibForBands(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                     const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    if (!bmi || !bits) return;
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    WORD bpp = hd.biBitCount;
    if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biSize > 1024 || hd.biWidth <= 0 || hd.biWidth > 0x100000 ||
        hd.biHeight == 0 || hd.biHeight == INT_MIN || hd.biHeight > 0x100000 || hd.biHeight < -0x100000 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) || hd.biClrUsed > 256)
        return; // StretchDIBits refuses it anyway
    size_t colors = bpp <= 8 ? (hd.biClrUsed ? hd.biClrUsed : 1u << bpp) : 0;
    size_t stride = (static_cast<size_t>(hd.biWidth) * bpp + 31) / 32 * 4;
    size_t rows = static_cast<size_t>(hd.biHeight < 0 ? -static_cast<int64_t>(hd.biHeight) : hd.biHeight);
    std::vector<BYTE> header(hd.biSize + colors * sizeof(RGBQUAD));
    std::memcpy(header.data(), bmi, header.size());
    std::vector<BYTE> data(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + stride * rows);
    KeepForBands(hdc, [=](HDC d) {
        return StretchDIBits(d, x, y, w, h, xs, ys, ws, hs, data.data(),
                             reinterpret_cast<const BITMAPINFO*>(header.data()), usage, rop) != 0;
    });
}

SourceCopy::~SourceCopy() {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
}

std::shared_ptr<SourceCopy> CopySource(HDC src) {
    auto from = Lookup<DeviceContext>(src);
    if (!from || !from->state.bitmap || !from->surface || !from->surface->pvBits) return nullptr;
    SettleFill(*from);
    SURFOBJ* so = from->surface;
    auto bm = std::make_shared<BitmapObject>();
    HBITMAP hb = EngCreateBitmap(so->sizlBitmap, so->lDelta < 0 ? -so->lDelta : so->lDelta, so->iBitmapFormat,
                                 so->fjBitmap & BMF_TOPDOWN, nullptr);
    if (!hb) return nullptr;
    bm->surface = reinterpret_cast<HSURF>(hb);
    SURFOBJ* copy = bm->so();
    if (copy->cjBits != so->cjBits) return nullptr;
    std::memcpy(copy->pvBits, so->pvBits, so->cjBits);
    if (std::vector<ULONG> colors; from->palette && engine::PaletteEntries(from->palette, colors)) {
        bm->palette = EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()), colors.data(), 0, 0, 0);
        engine::SetSurfacePalette(bm->surface, bm->palette);
    }
    auto kept = std::make_shared<SourceCopy>();
    kept->bitmap = static_cast<HBITMAP>(InsertObject(bm));
    kept->dc = CreateCompatibleDC(nullptr);
    SelectObject(kept->dc, kept->bitmap);
    // The source rectangle is read through the source DC's origins and layout.
    if (auto to = Lookup<DeviceContext>(kept->dc)) {
        to->state.windowOrg = from->state.windowOrg;
        to->state.viewportOrg = from->state.viewportOrg;
        to->state.layout = from->state.layout;
    }
    return kept;
}

bool UseStandIn(DeviceContext& dc) {
    PrinterDevice& p = *dc.printer;
    DropStandIn(p);
    SIZEL page{static_cast<LONG>(p.device.info.ulHorzRes), static_cast<LONG>(p.device.info.ulVertRes)};
    if (page.cx <= 0 || page.cy <= 0) page = p.device.surface->sizlBitmap;
    p.standIn = EngCreateDeviceSurface(nullptr, page, p.device.surface->iBitmapFormat);
    if (!p.standIn) return false;
    engine::SetSurfacePalette(p.standIn, engine::SurfacePalette(p.device.surface));
    dc.surface = EngLockSurface(p.standIn);
    dc.hooks = NoDrawing();
    return true;
}

void DropStandIn(PrinterDevice& p) {
    if (p.standIn) EngDeleteSurface(p.standIn);
    p.standIn = nullptr;
}

bool PlayBands(HDC hdc, DeviceContext& dc) {
    PrinterDevice& p = *dc.printer;
    EnabledDevice& d = p.device;
    auto startBanding = d.Fn<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    auto nextBand = d.Fn<PFN_DrvNextBand>(INDEX_DrvNextBand);
    auto perBand = d.Fn<PFN_DrvQueryPerBandInfo>(INDEX_DrvQueryPerBandInfo);
    if (!startBanding || !nextBand) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    DcState live = dc.state;
    SURFOBJ* standIn = dc.surface;
    engine::DrawHooks standInHooks = dc.hooks;
    dc.surface = d.surface;
    dc.hooks = engine::HooksForSurface(d.surface);

    POINTL origin{0, 0};
    bool ok = startBanding(d.surface, &origin) != FALSE;
    for (int band = 0; ok && origin.x != -1; ++band) {
        if (band == kMaxBands) {
            ok = false;
            break;
        }
        for (int repeat = 0; repeat < kMaxRepeats; ++repeat) {
            PERBANDINFO info{};
            bool again = perBand && perBand(d.surface, &info) && info.bRepeatThisBand;
            p.replaying = true;
            for (const KeptCall& k : p.kept) {
                dc.state = k.state;
                dc.state.viewportOrg.x -= origin.x;
                dc.state.viewportOrg.y -= origin.y;
                k.call(hdc);
            }
            p.replaying = false;
            if (!again) break;
        }
        ok = nextBand(d.surface, &origin) != FALSE;
    }
    dc.state = live;
    dc.surface = standIn;
    dc.hooks = standInHooks;
    return ok;
}

} // namespace platform::gdi
