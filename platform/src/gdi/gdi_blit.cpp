// Image transfers between device contexts and from DIBs.
#include <climits>

#include "gdi_internal.h"
#include "platform/win_errors.h"

namespace platform::gdi {
std::shared_ptr<BitmapObject> MakeDib(const BITMAPINFO* bmi, void* bits, bool copyBits, void** outBits);
}

using namespace platform::gdi;

namespace {

LONG Clamp(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// A stretched or mirrored transfer that combines with what is there (an
// icon's mask and colours into a mirrored window): the source is brought to
// the target's size and direction first, then combined pixel for pixel.
// Only the part of the target on the surface is made.
bool CombineStretched(DeviceContext& dst, const RECTL& target, SURFOBJ* src, RECTL source, ULONG rop3, CLIPOBJ* clip,
                      XLATEOBJ* x, CallObjects& objs) {
    const RECTL whole{std::min(target.left, target.right), std::min(target.top, target.bottom),
                      std::max(target.left, target.right), std::max(target.top, target.bottom)};
    const SIZEL size = dst.surface->sizlBitmap;
    const RECTL shown{std::max<LONG>(whole.left, 0), std::max<LONG>(whole.top, 0), std::min(whole.right, size.cx),
                      std::min(whole.bottom, size.cy)};
    if (shown.left >= shown.right || shown.top >= shown.bottom) return true;
    HSURF temp = reinterpret_cast<HSURF>(platform::engine::CreateBitmapSurface(
        {shown.right - shown.left, shown.bottom - shown.top}, 0, src->iBitmapFormat, BMF_TOPDOWN, nullptr, true));
    SURFOBJ* stretched = temp ? EngLockSurface(temp) : nullptr;
    if (!stretched) {
        if (temp) EngDeleteSurface(temp);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    RECTL into{target.left - shown.left, target.top - shown.top, target.right - shown.left,
               target.bottom - shown.top};
    POINTL org{0, 0};
    bool ok = EngStretchBlt(stretched, src, nullptr, nullptr, nullptr, nullptr, &org, &into, &source, nullptr,
                            static_cast<ULONG>(dst.state.stretchMode)) != FALSE;
    if (ok) {
        RECTL at = shown;
        POINTL from{0, 0}, brushOrg{dst.state.brushOrg.x, dst.state.brushOrg.y};
        BRUSHOBJ* bo = dst.state.brush ? objs.Brush(dst, *dst.state.brush) : nullptr;
        ok = dst.hooks.bitBlt(dst.surface, stretched, nullptr, clip, x, &at, &from, nullptr, bo, &brushOrg,
                              rop3 | (rop3 << 8)) != FALSE;
    }
    EngDeleteSurface(temp);
    return ok;
}

// Source-to-destination transfer shared by BitBlt, StretchBlt and StretchDIBits.
bool Transfer(DeviceContext& dst, RECTL target, SURFOBJ* src, HPALETTE srcPal, RECTL source, DWORD rop) {
    // Between two mirrored DCs the two reflections cancel: the rectangles,
    // each running right to left, are copied as the same pixels left to right.
    if (target.right < target.left && source.right < source.left) {
        std::swap(target.left, target.right);
        std::swap(source.left, source.right);
    }
    ULONG rop3 = (rop >> 16) & 0xFF;
    CallObjects objs;
    XLATEOBJ* x = objs.Xlate(src->iBitmapFormat, srcPal, dst);
    RECTL bounds{std::min(target.left, target.right), std::min(target.top, target.bottom),
                 std::max(target.left, target.right), std::max(target.top, target.bottom)};
    CLIPOBJ* clip = objs.Clip(dst, bounds);
    LONG tw = target.right - target.left, th = target.bottom - target.top;
    LONG sw = source.right - source.left, sh = source.bottom - source.top;
    if (tw == sw && th == sh) {
        POINTL at{source.left, source.top};
        if (rop3 == 0xCC) return dst.hooks.copyBits(dst.surface, src, clip, x, &target, &at);
        POINTL org{dst.state.brushOrg.x, dst.state.brushOrg.y};
        BRUSHOBJ* bo = dst.state.brush ? objs.Brush(dst, *dst.state.brush) : nullptr;
        return dst.hooks.bitBlt(dst.surface, src, nullptr, clip, x, &target, &at, nullptr, bo, &org,
                                rop3 | (rop3 << 8));
    }
    if (rop3 != 0xCC) return CombineStretched(dst, target, src, source, rop3, clip, x, objs);
    POINTL org{0, 0};
    return dst.hooks.stretchBlt(dst.surface, src, nullptr, clip, x, nullptr, &org, &target, &source, nullptr,
                                static_cast<ULONG>(dst.state.stretchMode));
}

// A plain copy from a source rectangle lying within its surface writes
// every pixel of its target.
bool WritesWholeTarget(const SURFOBJ* src, const RECTL& source, DWORD rop) {
    const LONG left = std::min(source.left, source.right), right = std::max(source.left, source.right);
    const LONG top = std::min(source.top, source.bottom), bottom = std::max(source.top, source.bottom);
    return ((rop >> 16) & 0xFF) == 0xCC && left >= 0 && top >= 0 && left < right && top < bottom &&
           right <= src->sizlBitmap.cx && bottom <= src->sizlBitmap.cy;
}

// Transfer onto a DC whose picture may wait for its fill: a copy over all of
// it needs none written first.
bool TransferOnto(DeviceContext& dst, RECTL target, SURFOBJ* src, HPALETTE srcPal, RECTL source, DWORD rop) {
    auto transfer = [&] { return Transfer(dst, target, src, srcPal, source, rop); };
    if (!WritesWholeTarget(src, source, rop)) {
        SettleFill(dst);
        return transfer();
    }
    return DrawOverWaitingFill(dst, target, transfer);
}

RECTL DeviceRect(const DeviceContext& dc, int x, int y, int w, int h) {
    POINTL a = ToDevice(dc, x, y);
    // Negative extents mirror, so the corners keep their order; mirrored,
    // the rectangle's columns end at the one its first column maps to.
    if (dc.state.layout & LAYOUT_RTL) {
        RECTL r{Clamp(static_cast<int64_t>(a.x) + 1), a.y, Clamp(static_cast<int64_t>(a.x) + 1 - w),
                Clamp(static_cast<int64_t>(a.y) + h)};
        // A DC that keeps its pictures' orientation takes the same columns
        // left to right: the picture lands mirrored in place, not reflected.
        if (dc.state.layout & LAYOUT_BITMAPORIENTATIONPRESERVED) std::swap(r.left, r.right);
        return r;
    }
    return {a.x, a.y, Clamp(static_cast<int64_t>(a.x) + w), Clamp(static_cast<int64_t>(a.y) + h)};
}

} // namespace

BOOL StretchBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
    if (KeepsBands(hdc))
        if (auto copy = CopySource(src))
            KeepForBands(hdc, [=](HDC d) { return StretchBlt(d, x, y, w, h, copy->dc, xs, ys, ws, hs, rop); });
    auto dst = LookupDC(hdc);
    auto from = LookupDC(src);
    if (!dst || !from || !dst->surface || !from->surface) return FALSE;
    RECTL target = DeviceRect(*dst, x, y, w, h);
    RECTL source = DeviceRect(*from, xs, ys, ws, hs);
    SettleFill(*from);
    return TransferOnto(*dst, target, from->surface, from->palette, source, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
    ULONG rop3 = (rop >> 16) & 0xFF;
    if (!(((rop3 >> 2) ^ rop3) & 0x33)) return PatBlt(hdc, x, y, w, h, rop);
    return StretchBlt(hdc, x, y, w, h, src, xs, ys, w, h, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    if (bits && KeepsBands(hdc)) KeepDibForBands(hdc, x, y, w, h, xs, ys, ws, hs, bits, bmi, usage, rop);
    auto dst = LookupDC(hdc);
    if (!dst || !dst->surface) return 0;
    if (!bits || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dib = MakeDib(bmi, const_cast<void*>(bits), false, nullptr);
    if (!dib) return 0;
    SURFOBJ* so = dib->so();
    // Source rectangles of bottom-up DIBs count rows from the bottom.
    LONG top = bmi->bmiHeader.biHeight > 0 ? Clamp(static_cast<int64_t>(so->sizlBitmap.cy) - ys - hs) : ys;
    RECTL source{xs, top, Clamp(static_cast<int64_t>(xs) + ws), Clamp(static_cast<int64_t>(top) + hs)};
    RECTL target = DeviceRect(*dst, x, y, w, h);
    return TransferOnto(*dst, target, so, dib->palette, source, rop) ? std::abs(hs) : 0;
}

BOOL AlphaBlend(HDC hdc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION blend) {
    if (KeepsBands(hdc))
        if (auto copy = CopySource(src))
            KeepForBands(hdc, [=](HDC d) { return AlphaBlend(d, x, y, w, h, copy->dc, xs, ys, ws, hs, blend); });
    auto dst = LookupDC(hdc);
    auto from = LookupDC(src);
    if (!dst || !from || !dst->surface || !from->surface) return FALSE;
    if (w < 0 || h < 0 || ws < 0 || hs < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL target = DeviceRect(*dst, x, y, w, h), source = DeviceRect(*from, xs, ys, ws, hs);
    SettleFill(*from);
    SettleFill(*dst);
    CallObjects objs;
    XLATEOBJ* xlo = objs.Xlate(from->surface->iBitmapFormat, from->palette, *dst);
    BLENDOBJ bo{blend};
    return dst->hooks.alphaBlend(dst->surface, from->surface, objs.Clip(*dst, target), xlo, &target, &source, &bo);
}
