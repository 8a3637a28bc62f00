// Colour translation objects: source pixels to destination pixels.
#include <set>

#include "engine_internal.h"
#include "platform/win_errors.h"

namespace platform::engine {
namespace {

// Registry of every XLATEOBJ handed out and not yet deleted, guarded by ObjectLock.
std::set<const XLATEOBJ*>& Live() {
    static std::set<const XLATEOBJ*> live;
    return live;
}

USHORT PalType(ULONG format) { return IsIndexedFormat(format) ? PAL_INDEXED : PAL_RGB; }

} // namespace

// Only registered pointers are turned back into an Xlate; any other pointer gives nullptr.
const Xlate* FindXlate(const XLATEOBJ* pxlo) {
    std::lock_guard g(ObjectLock());
    // XLATEOBJ is the first member, so the object's address is the Xlate's.
    return pxlo && Live().count(pxlo) ? reinterpret_cast<const Xlate*>(pxlo) : nullptr;
}

// With a table, an index beyond it maps to 0. Without one, the pixel is taken as RGB and converted
// to the destination format.
ULONG Xlate::Map(ULONG pixel) const {
    if (!table.empty()) return pixel < table.size() ? table[pixel] : 0;
    return RgbToPixel(pixel, dstFormat, dstPal.get());
}

XLATEOBJ* CreateXlate(ULONG srcFormat, HPALETTE srcPal, ULONG dstFormat, HPALETTE dstPal) {
    // Formats with zero bits per pixel are refused before anything is allocated.
    if (BitsPerPixel(srcFormat) == 0 || BitsPerPixel(dstFormat) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* x = new Xlate;
    x->srcFormat = srcFormat;
    x->dstFormat = dstFormat;
    x->dstPal = FindPalette(dstPal);
    auto src = FindPalette(srcPal);
    if (IsIndexedFormat(srcFormat)) {
        // One entry per possible index: 8 bits per pixel gives 256 entries.
        ULONG n = 1u << BitsPerPixel(srcFormat);
        for (ULONG i = 0; i < n; ++i) {
            ULONG rgb = PixelToRgb(i, srcFormat, src.get());
            // Swaps the low and high colour bytes for the palette copy: 0x00112233 becomes
            // 0x00332211.
            x->srcColors.push_back(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
            x->table.push_back(RgbToPixel(rgb, dstFormat, x->dstPal.get()));
        }
        // A source palette shorter than n trims only srcColors; the table keeps all n entries.
        if (src && src->colors.size() < n) x->srcColors.resize(src->colors.size());
    }
    XLATEOBJ& xo = x->xo;
    xo.iSrcType = PalType(srcFormat);
    xo.iDstType = PalType(dstFormat);
    // Identity needs the same format and a table that maps each index to itself; an empty table
    // with the same format also counts.
    bool identity = srcFormat == dstFormat;
    for (ULONG i = 0; identity && i < x->table.size(); ++i) identity = x->table[i] == i;
    if (identity && !IsIndexedFormat(srcFormat)) identity = true;
    // Flags are XO_TRIVIAL for identity, XO_TABLE when a table exists, and 0 otherwise.
    xo.flXlate = identity ? XO_TRIVIAL : (x->table.empty() ? 0 : XO_TABLE);
    if (dstFormat == BMF_1BPP) xo.flXlate |= XO_TO_MONO;
    xo.cEntries = static_cast<ULONG>(x->table.size());
    xo.pulXlate = x->table.empty() ? nullptr : x->table.data();
    // Each new object gets the next iUniq, starting at 1, and is registered under the lock.
    std::lock_guard g(ObjectLock());
    static ULONG uniq = 1;
    xo.iUniq = uniq++;
    Live().insert(&x->xo);
    return &x->xo;
}

void DeleteXlate(XLATEOBJ* pxlo) {
    {
        std::lock_guard g(ObjectLock());
        // A pointer that is not registered is ignored, so a second delete frees nothing.
        if (!pxlo || !Live().erase(pxlo)) return;
    }
    delete reinterpret_cast<Xlate*>(pxlo);
}

ULONG ColorToPixel(COLORREF color, ULONG dstFormat, HPALETTE dstPal) {
    // Reorders the COLORREF into 0x00RRGGBB before converting.
    ULONG rgb = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    auto pal = FindPalette(dstPal);
    return RgbToPixel(rgb, dstFormat, pal.get());
}

} // namespace platform::engine

using namespace platform::engine;

ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    // Null and trivial objects pass colours through unchanged. A registered object maps through
    // Xlate::Map; an unregistered one with a table is indexed directly, out of range giving 0.
    if (!pxlo || (pxlo->flXlate & XO_TRIVIAL)) return iColor;
    if (const Xlate* x = FindXlate(pxlo)) return x->Map(iColor);
    if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
    return iColor;
}

ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
    const Xlate* x = FindXlate(pxlo);
    // Only the source and destination palette selectors are accepted.
    if (!x || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<ULONG> colors;
    if (iPal == XO_SRCPALETTE) {
        colors = x->srcColors;
    } else if (x->dstPal) {
        colors = x->dstPal->colors;
    }
    // Without a buffer the answer is the number of entries.
    if (!pPal) return static_cast<ULONG>(colors.size());
    // Copies at most cPal entries and returns the number copied.
    ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(colors.size()));
    for (ULONG i = 0; i < n; ++i) pPal[i] = colors[i];
    return n;
}
