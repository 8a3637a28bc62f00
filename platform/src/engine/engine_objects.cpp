// Engine surfaces, palettes and devices: the handles GDI and drivers share.
#include <algorithm>
#include <cstring>
#include <map>

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

struct Tables {
    std::map<std::uintptr_t, std::unique_ptr<Surface>> surfaces;
    std::map<std::uintptr_t, std::unique_ptr<Device>> devices;
    std::map<std::uintptr_t, std::shared_ptr<const Palette>> palettes;
    std::uintptr_t next = 0x10000;
    ULONG uniq = 1;
    std::uintptr_t NewHandle() { return next += 4; }
};

Tables& T() {
    static Tables tables;
    return tables;
}

std::uintptr_t Key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

bool ValidFormat(ULONG f) { return f >= BMF_1BPP && f <= BMF_32BPP; }

// Files an object under a fresh handle.
template <class Table, class Object> std::uintptr_t Register(Table& table, Object object) {
    std::lock_guard g(ObjectLock());
    auto h = T().NewHandle();
    table[h] = std::move(object);
    return h;
}

// Files a surface under a fresh handle, which its SURFOBJ learns together
// with a new uniqueness stamp.
std::uintptr_t RegisterSurface(std::unique_ptr<Surface> s) {
    std::lock_guard g(ObjectLock());
    auto h = T().NewHandle();
    s->so.hsurf = reinterpret_cast<HSURF>(h);
    s->so.iUniq = T().uniq++;
    T().surfaces[h] = std::move(s);
    return h;
}

} // namespace

std::mutex& ObjectLock() {
    static std::mutex lock;
    return lock;
}

Surface* FindSurface(HSURF hsurf) {
    std::lock_guard g(ObjectLock());
    auto it = T().surfaces.find(Key(hsurf));
    return it == T().surfaces.end() ? nullptr : it->second.get();
}

Surface* FindSurface(const SURFOBJ* pso) {
    if (!pso) return nullptr;
    Surface* s = FindSurface(pso->hsurf);
    return s && &s->so == pso ? s : nullptr;
}

Device* FindDevice(HDEV hdev) {
    std::lock_guard g(ObjectLock());
    auto it = T().devices.find(Key(hdev));
    return it == T().devices.end() ? nullptr : it->second.get();
}

std::shared_ptr<const Palette> FindPalette(HPALETTE hpal) {
    std::lock_guard g(ObjectLock());
    auto it = T().palettes.find(Key(hpal));
    return it == T().palettes.end() ? nullptr : it->second;
}

ULONG BitsPerPixel(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

LONG ScanlineBytes(LONG width, ULONG format) {
    ULONG bpp = BitsPerPixel(format);
    if (width <= 0 || bpp == 0) return 0;
    return static_cast<LONG>(((static_cast<int64_t>(width) * bpp + 31) / 32) * 4);
}

// ---- Devices ----------------------------------------------------------------------

HDEV CreateDevice(const DRVENABLEDATA& driver) {
    auto dev = std::make_unique<Device>();
    if (driver.pdrvfn) dev->functions.assign(driver.pdrvfn, driver.pdrvfn + driver.c);
    return reinterpret_cast<HDEV>(Register(T().devices, std::move(dev)));
}

void DeleteDevice(HDEV hdev) {
    std::lock_guard g(ObjectLock());
    T().devices.erase(Key(hdev));
}

void SetDevicePdev(HDEV hdev, DHPDEV dhpdev) {
    if (Device* d = FindDevice(hdev)) d->dhpdev = dhpdev;
}

DHPDEV DevicePdev(HDEV hdev) {
    Device* d = FindDevice(hdev);
    return d ? d->dhpdev : nullptr;
}

PFN DeviceFunction(HDEV hdev, ULONG index) {
    Device* d = FindDevice(hdev);
    if (!d) return nullptr;
    for (const DRVFN& fn : d->functions)
        if (fn.iFunc == index) return fn.pfn;
    return nullptr;
}

void SetDeviceAbort(HDEV hdev, bool aborted) {
    if (Device* d = FindDevice(hdev)) d->aborted = aborted;
}

DrawHooks HooksForSurface(SURFOBJ* pso) {
    DrawHooks hooks;
    Surface* s = FindSurface(pso);
    if (!s || !pso->hdev) return hooks;
    auto pick = [&](auto& slot, FLONG flag, ULONG index) {
        if (!(s->hooks & flag)) return;
        if (PFN fn = DeviceFunction(pso->hdev, index))
            slot = FromPfn<std::remove_reference_t<decltype(slot)>>(fn);
    };
    pick(hooks.bitBlt, HOOK_BITBLT, INDEX_DrvBitBlt);
    pick(hooks.copyBits, HOOK_COPYBITS, INDEX_DrvCopyBits);
    pick(hooks.stretchBlt, HOOK_STRETCHBLT, INDEX_DrvStretchBlt);
    pick(hooks.plgBlt, HOOK_PLGBLT, INDEX_DrvPlgBlt);
    pick(hooks.alphaBlend, HOOK_ALPHABLEND, INDEX_DrvAlphaBlend);
    pick(hooks.gradientFill, HOOK_GRADIENTFILL, INDEX_DrvGradientFill);
    pick(hooks.transparentBlt, HOOK_TRANSPARENTBLT, INDEX_DrvTransparentBlt);
    pick(hooks.paint, HOOK_PAINT, INDEX_DrvPaint);
    pick(hooks.lineTo, HOOK_LINETO, INDEX_DrvLineTo);
    pick(hooks.strokePath, HOOK_STROKEPATH, INDEX_DrvStrokePath);
    pick(hooks.fillPath, HOOK_FILLPATH, INDEX_DrvFillPath);
    pick(hooks.strokeAndFillPath, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath);
    pick(hooks.textOut, HOOK_TEXTOUT, INDEX_DrvTextOut);
    return hooks;
}

// ---- Surface extras ---------------------------------------------------------------

FLONG SurfaceHooks(HSURF hsurf) {
    Surface* s = FindSurface(hsurf);
    return s ? s->hooks : 0;
}

bool IsBandingSurface(HSURF hsurf) {
    Surface* s = FindSurface(hsurf);
    return s && s->banding;
}

void SetSurfacePalette(HSURF hsurf, HPALETTE hpal) {
    if (Surface* s = FindSurface(hsurf)) s->palette = hpal;
}

HPALETTE SurfacePalette(SURFOBJ* pso) {
    Surface* s = FindSurface(pso);
    return s ? s->palette : nullptr;
}

bool PaletteEntries(HPALETTE hpal, std::vector<ULONG>& colors) {
    auto p = FindPalette(hpal);
    if (!p) return false;
    colors = p->colors;
    return true;
}

} // namespace platform::engine

namespace platform::engine {

HBITMAP CreateBitmapSurface(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits, bool cleared) {
    LONG minDelta = ScanlineBytes(sizl.cx, iFormat);
    // Sizes are capped so that cjBits fits in 32 bits, as the record requires.
    if (sizl.cx <= 0 || sizl.cy <= 0 || !ValidFormat(iFormat) || minDelta == 0 ||
        static_cast<int64_t>(minDelta) * sizl.cy > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG delta = pvBits ? lWidth : minDelta;
    if (delta < minDelta && (pvBits || lWidth != 0)) {
        if (pvBits) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        delta = minDelta;
    }
    if (static_cast<int64_t>(delta) * sizl.cy > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_unique<Surface>();
    ULONG cj = static_cast<ULONG>(delta) * static_cast<ULONG>(sizl.cy);
    if (!pvBits) {
        try {
            s->ownBits.reset(cleared ? new BYTE[cj]() : new BYTE[cj]);
        } catch (...) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        pvBits = s->ownBits.get();
    }
    SURFOBJ& so = s->so;
    so.sizlBitmap = sizl;
    so.cjBits = cj;
    so.pvBits = pvBits;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_USERMEM));
    if (fl & BMF_TOPDOWN) {
        so.pvScan0 = pvBits;
        so.lDelta = delta;
    } else {
        // Bottom-up: the first scan line is the last row of the block.
        so.pvScan0 = static_cast<BYTE*>(pvBits) + static_cast<std::ptrdiff_t>(sizl.cy - 1) * delta;
        so.lDelta = -delta;
    }
    return reinterpret_cast<HBITMAP>(RegisterSurface(std::move(s)));
}

} // namespace platform::engine

using namespace platform::engine;

// Always zero-filled, whatever the flags say: drivers have always had it so.
HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    return CreateBitmapSurface(sizl, lWidth, iFormat, fl, pvBits, true);
}

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    if (sizl.cx <= 0 || sizl.cy <= 0 || !ValidFormat(iFormatCompat)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_unique<Surface>();
    s->so.dhsurf = dhsurf;
    s->so.sizlBitmap = sizl;
    s->so.iBitmapFormat = iFormatCompat;
    s->so.iType = STYPE_DEVICE;
    return reinterpret_cast<HSURF>(RegisterSurface(std::move(s)));
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    Surface* s = FindSurface(hsurf);
    Device* d = FindDevice(hdev);
    if (!s || !d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    s->so.hdev = hdev;
    s->so.dhpdev = d->dhpdev;
    s->hooks = flHooks;
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF hsurf) {
    Surface* s = FindSurface(hsurf);
    if (!s) return FALSE;
    s->banding = true;
    return TRUE;
}

SURFOBJ* EngLockSurface(HSURF hsurf) {
    Surface* s = FindSurface(hsurf);
    return s ? &s->so : nullptr;
}

void EngUnlockSurface(SURFOBJ*) {}

BOOL EngDeleteSurface(HSURF hsurf) {
    std::lock_guard g(ObjectLock());
    return T().surfaces.erase(Key(hsurf)) ? TRUE : FALSE;
}

BOOL EngCheckAbort(SURFOBJ* pso) {
    if (!pso) return FALSE;
    Device* d = FindDevice(pso->hdev);
    return d && d->aborted ? TRUE : FALSE;
}

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG, FLONG, FLONG) {
    auto p = std::make_shared<Palette>();
    p->mode = iMode;
    if (iMode == PAL_INDEXED) {
        if (cColors == 0 || cColors > 256 || !pulColors) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        p->colors.assign(pulColors, pulColors + cColors);
        p->grayRamp = cColors == 256;
        for (ULONG i = 0; i < cColors && p->grayRamp; ++i)
            p->grayRamp = (p->colors[i] & 0xFFFFFF) == i * 0x010101u;
    } else if (iMode != PAL_RGB && iMode != PAL_BGR && iMode != PAL_BITFIELDS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HPALETTE>(Register(T().palettes, std::move(p)));
}

BOOL EngDeletePalette(HPALETTE hpal) {
    std::lock_guard g(ObjectLock());
    return T().palettes.erase(Key(hpal)) ? TRUE : FALSE;
}

namespace platform::engine {

// A flag of our own in the surface's bitmap flags, clear of the DDI's.
constexpr USHORT kScreenSurface = 0x4000;

void MarkScreenSurface(SURFOBJ* pso) {
    if (pso)
        pso->fjBitmap |= kScreenSurface;
}

bool IsScreenSurface(const SURFOBJ* pso) { return pso && (pso->fjBitmap & kScreenSurface); }

} // namespace platform::engine
