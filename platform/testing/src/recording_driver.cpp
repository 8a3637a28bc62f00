#include "platform_testing/recording_driver.h"

#include <cstdio>
#include <cstring>

#include "platform/win_errors.h"

namespace platform_testing::recording_driver {
namespace {

using namespace platform::engine;

RecordingDriverConfig g_config;
std::vector<std::string> g_calls;

std::string R(const RECTL* r) {
    if (!r) return "null";
    char b[64];
    std::snprintf(b, sizeof b, "(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom);
    return b;
}
std::string P(const POINTL* p) {
    if (!p) return "null";
    char b[40];
    std::snprintf(b, sizeof b, "(%d,%d)", p->x, p->y);
    return b;
}
std::string X(ULONG v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}
std::string Clip(const CLIPOBJ* pco) {
    if (!pco) return "null";
    return "dc" + std::to_string(pco->iDComplexity) + R(&pco->rclBounds);
}
void Log(std::string line) { g_calls.push_back(std::move(line)); }

// The page buffer behind a device surface; null (and FALSE from the hook) otherwise.
SURFOBJ* Page(SURFOBJ* pso) {
    Pdev* p = FromSurface(pso);
    return p ? p->psoBitmap : nullptr;
}

DHPDEV EnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                  ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE) {
    Log("DrvEnablePDEV(cjCaps=" + std::to_string(cjCaps) + ", cjDevInfo=" + std::to_string(cjDevInfo) + ")");
    auto* p = new Pdev;
    p->size = g_config.page;
    GDIINFO gi{};
    gi.ulVersion = 0x500;
    gi.ulTechnology = DT_RASPRINTER;
    gi.ulHorzRes = static_cast<ULONG>(p->size.cx);
    gi.ulVertRes = static_cast<ULONG>(p->size.cy);
    gi.cBitsPixel = 8;
    gi.cPlanes = 1;
    gi.ulLogPixelsX = gi.ulLogPixelsY = gi.ulDevicePelsDPI = g_config.dpi;
    gi.ulHorzSize = static_cast<ULONG>(p->size.cx * 254 / 10 / static_cast<LONG>(g_config.dpi));
    gi.ulVertSize = static_cast<ULONG>(p->size.cy * 254 / 10 / static_cast<LONG>(g_config.dpi));
    gi.ulAspectX = gi.ulAspectY = g_config.dpi;
    gi.ulAspectXY = g_config.dpi * 1414 / 1000;
    gi.szlPhysSize = p->size;
    gi.ulHTOutputFormat = HT_FORMAT_8BPP;
    if (pdevcaps) std::memcpy(pdevcaps, &gi, std::min<size_t>(cjCaps, sizeof gi));
    ULONG gray[256];
    for (ULONG i = 0; i < 256; ++i) gray[i] = i * 0x010101u;
    p->palette = EngCreatePalette(PAL_INDEXED, 256, gray, 0, 0, 0);
    DEVINFO di{};
    di.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_MONO_DITHER;
    di.iDitherFormat = BMF_8BPP;
    di.cxDither = di.cyDither = 8;
    di.hpalDefault = p->palette;
    if (pdi) std::memcpy(pdi, &di, std::min<size_t>(cjDevInfo, sizeof di));
    if (phsurfPatterns)
        for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
    return reinterpret_cast<DHPDEV>(p);
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    Log("DrvCompletePDEV");
    reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

void DisablePDEV(DHPDEV dhpdev) {
    Log("DrvDisablePDEV");
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    EngDeletePalette(p->palette);
    delete p;
}

BOOL ResetPDEV(DHPDEV, DHPDEV) {
    Log("DrvResetPDEV");
    return TRUE;
}

HSURF EnableSurface(DHPDEV dhpdev) {
    Log("DrvEnableSurface");
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    LONG delta = ScanlineBytes(p->size.cx, BMF_8BPP);
    p->page.assign(static_cast<size_t>(delta) * p->size.cy, 255);
    p->bitmap = EngCreateBitmap(p->size, delta, BMF_8BPP, BMF_TOPDOWN, p->page.data());
    p->psoBitmap = EngLockSurface(reinterpret_cast<HSURF>(p->bitmap));
    EngAssociateSurface(reinterpret_cast<HSURF>(p->bitmap), p->hdev, 0);
    SetSurfacePalette(reinterpret_cast<HSURF>(p->bitmap), p->palette);
    p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), p->size, BMF_8BPP);
    if (g_config.banded) EngMarkBandingSurface(p->surface);
    EngAssociateSurface(p->surface, p->hdev, g_config.hooks);
    SetSurfacePalette(p->surface, p->palette);
    return p->surface;
}

void DisableSurface(DHPDEV dhpdev) {
    Log("DrvDisableSurface");
    auto* p = reinterpret_cast<Pdev*>(dhpdev);
    EngUnlockSurface(p->psoBitmap);
    EngDeleteSurface(reinterpret_cast<HSURF>(p->bitmap));
    EngDeleteSurface(p->surface);
}

BOOL StartDoc(SURFOBJ*, LPWSTR, DWORD jobId) {
    Log("DrvStartDoc(job=" + std::to_string(jobId) + ")");
    return TRUE;
}
BOOL EndDoc(SURFOBJ*, FLONG fl) {
    Log("DrvEndDoc(fl=" + X(fl) + ")");
    return TRUE;
}
BOOL StartPage(SURFOBJ*) {
    Log("DrvStartPage");
    return TRUE;
}
BOOL SendPage(SURFOBJ*) {
    Log("DrvSendPage");
    return TRUE;
}
BOOL StartBanding(SURFOBJ* pso, POINTL* pptl) {
    Log("DrvStartBanding");
    if (Pdev* p = FromSurface(pso)) p->band = 0;
    if (pptl) *pptl = {0, 0};
    return TRUE;
}
BOOL NextBand(SURFOBJ* pso, POINTL* pptl) {
    Log("DrvNextBand");
    Pdev* p = FromSurface(pso);
    if (!p || !pptl) return FALSE;
    // Two bands: the top half, then the bottom half.
    if (++p->band == 1)
        *pptl = {0, p->size.cy / 2};
    else
        *pptl = {-1, -1};
    return TRUE;
}
BOOL QueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
    Log("DrvQueryPerBandInfo");
    Pdev* p = FromSurface(pso);
    if (!p || !pbi) return FALSE;
    *pbi = {FALSE, p->size, static_cast<ULONG>(p->size.cx), static_cast<ULONG>(p->size.cy)};
    return TRUE;
}
ULONG Escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID, ULONG cjOut, PVOID) {
    Log("DrvEscape(" + std::to_string(iEsc) + ", in=" + std::to_string(cjIn) + ", out=" + std::to_string(cjOut) + ")");
    return 0;
}
BOOL RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
    Log("DrvRealizeBrush(hatch=" + std::to_string(iHatch) + ", pattern=" +
        (psoPattern ? std::to_string(psoPattern->sizlBitmap.cx) + "x" + std::to_string(psoPattern->sizlBitmap.cy)
                    : "null") +
        ")");
    if (!FromSurface(psoTarget)) return FALSE;
    void* block = BRUSHOBJ_pvAllocRbrush(pbo, 16);
    if (!block) return FALSE;
    std::memcpy(block, &iHatch, sizeof iHatch);
    pbo->pvRbrush = block;
    return TRUE;
}
ULONG DitherColor(DHPDEV, ULONG, ULONG rgb, ULONG*) {
    Log("DrvDitherColor(" + X(rgb) + ")");
    return DCR_HALFTONE;
}
ULONG GetGlyphMode(DHPDEV, FONTOBJ*) {
    Log("DrvGetGlyphMode");
    return FO_GLYPHBITS;
}

BOOL BitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* prcl, POINTL* pptlSrc,
            POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
    Log("DrvBitBlt(rop4=" + X(rop4) + ", trg=" + R(prcl) + ", src=" + P(pptlSrc) + ", clip=" + Clip(pco) + ")");
    SURFOBJ* page = Page(trg);
    if (!page) return FALSE;
    SURFOBJ* s = src && FromSurface(src) ? Page(src) : src;
    return EngBitBlt(page, s, mask, pco, xlo, prcl, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}
BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* prcl, POINTL* pptl) {
    Log("DrvCopyBits(dst=" + R(prcl) + ", src=" + P(pptl) + ", clip=" + Clip(pco) + ")");
    SURFOBJ* d = FromSurface(dst) ? Page(dst) : dst;
    SURFOBJ* s = FromSurface(src) ? Page(src) : src;
    return EngCopyBits(d, s, pco, xlo, prcl, pptl);
}
BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlo, COLORADJUSTMENT* pca,
                POINTL* org, RECTL* prclDst, RECTL* prclSrc, POINTL* pptlMask, ULONG mode) {
    Log("DrvStretchBlt(dst=" + R(prclDst) + ", src=" + R(prclSrc) + ", mode=" + std::to_string(mode) + ")");
    SURFOBJ* page = Page(dst);
    return page && EngStretchBlt(page, src, mask, pco, xlo, pca, org, prclDst, prclSrc, pptlMask, mode);
}
BOOL PlgBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlo, COLORADJUSTMENT* pca,
            POINTL* org, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG mode) {
    Log("DrvPlgBlt(src=" + R(prcl) + ")");
    SURFOBJ* page = Page(dst);
    return page && EngPlgBlt(page, src, mask, pco, xlo, pca, org, pptfx, prcl, pptl, mode);
}
BOOL AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* prclDst, RECTL* prclSrc,
                BLENDOBJ* blend) {
    Log("DrvAlphaBlend(dst=" + R(prclDst) + ", src=" + R(prclSrc) + ")");
    SURFOBJ* page = Page(dst);
    return page && EngAlphaBlend(page, src, pco, xlo, prclDst, prclSrc, blend);
}
BOOL GradientFill(SURFOBJ* dst, CLIPOBJ* pco, XLATEOBJ* xlo, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm,
                  RECTL* ext, POINTL* org, ULONG mode) {
    Log("DrvGradientFill(mode=" + std::to_string(mode) + ", extents=" + R(ext) + ")");
    SURFOBJ* page = Page(dst);
    return page && EngGradientFill(page, pco, xlo, v, nv, mesh, nm, ext, org, mode);
}
BOOL TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlo, RECTL* prclDst, RECTL* prclSrc,
                    ULONG trans, ULONG reserved) {
    Log("DrvTransparentBlt(dst=" + R(prclDst) + ", color=" + X(trans) + ")");
    SURFOBJ* page = Page(dst);
    return page && EngTransparentBlt(page, src, pco, xlo, prclDst, prclSrc, trans, reserved);
}
BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix) {
    Log("DrvPaint(mix=" + X(mix) + ", clip=" + Clip(pco) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngPaint(page, pco, pbo, org, mix);
}
BOOL LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds, MIX mix) {
    POINTL a{x1, y1}, b{x2, y2};
    Log("DrvLineTo(" + P(&a) + "-" + P(&b) + ", mix=" + X(mix) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngLineTo(page, pco, pbo, x1, y1, x2, y2, bounds, mix);
}
std::string Bounds(PATHOBJ* ppo) {
    RECTFX r{};
    PATHOBJ_vGetBounds(ppo, &r);
    RECTL l{r.xLeft >> 4, r.yTop >> 4, r.xRight >> 4, r.yBottom >> 4};
    return R(&l);
}
BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* org,
                LINEATTRS* la, MIX mix) {
    Log("DrvStrokePath(bounds=" + Bounds(ppo) + ", mix=" + X(mix) + ", clip=" + Clip(pco) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngStrokePath(page, ppo, pco, pxo, pbo, org, la, mix);
}
BOOL FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix, FLONG fl) {
    Log("DrvFillPath(bounds=" + Bounds(ppo) + ", mix=" + X(mix) + ", options=" + X(fl) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngFillPath(page, ppo, pco, pbo, org, mix, fl);
}
BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* stroke, LINEATTRS* la,
                       BRUSHOBJ* fill, POINTL* org, MIX mix, FLONG fl) {
    Log("DrvStrokeAndFillPath(bounds=" + Bounds(ppo) + ", mix=" + X(mix) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngStrokeAndFillPath(page, ppo, pco, pxo, stroke, la, fill, org, mix, fl);
}
BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL* org, MIX mix) {
    Log("DrvTextOut(glyphs=" + std::to_string(pstro ? pstro->cGlyphs : 0) + ", opaque=" + R(opaque) +
        ", mix=" + X(mix) + ")");
    SURFOBJ* page = Page(pso);
    return page && EngTextOut(page, pstro, pfo, pco, extra, opaque, fore, back, org, mix);
}

DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, ToPfn(EnablePDEV)},
    {INDEX_DrvCompletePDEV, ToPfn(CompletePDEV)},
    {INDEX_DrvDisablePDEV, ToPfn(DisablePDEV)},
    {INDEX_DrvResetPDEV, ToPfn(ResetPDEV)},
    {INDEX_DrvEnableSurface, ToPfn(EnableSurface)},
    {INDEX_DrvDisableSurface, ToPfn(DisableSurface)},
    {INDEX_DrvStartDoc, ToPfn(StartDoc)},
    {INDEX_DrvEndDoc, ToPfn(EndDoc)},
    {INDEX_DrvStartPage, ToPfn(StartPage)},
    {INDEX_DrvSendPage, ToPfn(SendPage)},
    {INDEX_DrvStartBanding, ToPfn(StartBanding)},
    {INDEX_DrvNextBand, ToPfn(NextBand)},
    {INDEX_DrvQueryPerBandInfo, ToPfn(QueryPerBandInfo)},
    {INDEX_DrvEscape, ToPfn(Escape)},
    {INDEX_DrvRealizeBrush, ToPfn(RealizeBrush)},
    {INDEX_DrvDitherColor, ToPfn(DitherColor)},
    {INDEX_DrvGetGlyphMode, ToPfn(GetGlyphMode)},
    {INDEX_DrvBitBlt, ToPfn(BitBlt)},
    {INDEX_DrvCopyBits, ToPfn(CopyBits)},
    {INDEX_DrvStretchBlt, ToPfn(StretchBlt)},
    {INDEX_DrvPlgBlt, ToPfn(PlgBlt)},
    {INDEX_DrvAlphaBlend, ToPfn(AlphaBlend)},
    {INDEX_DrvGradientFill, ToPfn(GradientFill)},
    {INDEX_DrvTransparentBlt, ToPfn(TransparentBlt)},
    {INDEX_DrvPaint, ToPfn(Paint)},
    {INDEX_DrvLineTo, ToPfn(LineTo)},
    {INDEX_DrvStrokePath, ToPfn(StrokePath)},
    {INDEX_DrvFillPath, ToPfn(FillPath)},
    {INDEX_DrvStrokeAndFillPath, ToPfn(StrokeAndFillPath)},
    {INDEX_DrvTextOut, ToPfn(TextOut)},
};

} // namespace

void Reset(const RecordingDriverConfig& config) {
    g_config = config;
    g_calls.clear();
}

const std::vector<std::string>& Calls() { return g_calls; }

std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const auto& c : g_calls) names.push_back(c.substr(0, c.find('(')));
    return names;
}

void ClearCalls() { g_calls.clear(); }

BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    Log("DrvEnableDriver(" + X(iEngineVersion) + ")");
    if (!pded || cj < sizeof(DRVENABLEDATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    pded->iDriverVersion = 0x20000;
    pded->c = sizeof g_functions / sizeof g_functions[0];
    pded->pdrvfn = g_functions;
    return TRUE;
}

Pdev* FromSurface(SURFOBJ* pso) {
    if (!pso || pso->iType != STYPE_DEVICE || !pso->dhpdev) return nullptr;
    return reinterpret_cast<Pdev*>(pso->dhpdev);
}

bool Enable(Enabled& out) {
    DRVENABLEDATA ded{};
    if (!DrvEnableDriver(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded)) return false;
    out.hdev = CreateDevice(ded);
    auto enablePdev = FromPfn<PFN_DrvEnablePDEV>(DeviceFunction(out.hdev, INDEX_DrvEnablePDEV));
    GDIINFO gi{};
    DEVINFO di{};
    out.dhpdev = enablePdev(nullptr, nullptr, 0, nullptr, sizeof gi, reinterpret_cast<ULONG*>(&gi), sizeof di, &di,
                            out.hdev, nullptr, nullptr);
    if (!out.dhpdev) return false;
    SetDevicePdev(out.hdev, out.dhpdev);
    FromPfn<PFN_DrvCompletePDEV>(DeviceFunction(out.hdev, INDEX_DrvCompletePDEV))(out.dhpdev, out.hdev);
    HSURF hs = FromPfn<PFN_DrvEnableSurface>(DeviceFunction(out.hdev, INDEX_DrvEnableSurface))(out.dhpdev);
    out.surface = EngLockSurface(hs);
    out.pdev = reinterpret_cast<Pdev*>(out.dhpdev);
    return out.surface != nullptr;
}

void Disable(Enabled& e) {
    if (!e.hdev) return;
    if (e.dhpdev) {
        FromPfn<PFN_DrvDisableSurface>(DeviceFunction(e.hdev, INDEX_DrvDisableSurface))(e.dhpdev);
        FromPfn<PFN_DrvDisablePDEV>(DeviceFunction(e.hdev, INDEX_DrvDisablePDEV))(e.dhpdev);
    }
    DeleteDevice(e.hdev);
    e = Enabled{};
}

} // namespace platform_testing::recording_driver
