// Reading and writing pixels of every surface format, and colour translation
// between formats and palettes.
#include <bit>
#include <climits>
#include <cstring>

#include "engine_internal.h"

namespace platform::engine {

ULONG PixelMask(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 0x1;
    case BMF_4BPP: return 0xF;
    case BMF_8BPP: return 0xFF;
    case BMF_16BPP: return 0xFFFF;
    case BMF_24BPP: return 0xFFFFFF;
    default: return 0xFFFFFFFF;
    }
}

bool IsDrawable(const SURFOBJ* pso) {
    if (!pso || !pso->pvScan0 || pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) return false;
    ULONG bpp = BitsPerPixel(pso->iBitmapFormat);
    if (bpp == 0 || bpp == 16) return false;
    int64_t need = (static_cast<int64_t>(pso->sizlBitmap.cx) * bpp + 7) / 8;
    return pso->lDelta >= need || -static_cast<int64_t>(pso->lDelta) >= need;
}

void ReadPixels(const SURFOBJ* pso, LONG x, LONG y, LONG count, ULONG* out) {
    const BYTE* row = ScanLine(pso, y);
    switch (pso->iBitmapFormat) {
    case BMF_1BPP:
        for (LONG i = 0; i < count; ++i) {
            LONG px = x + i;
            out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1;
        }
        break;
    case BMF_4BPP:
        for (LONG i = 0; i < count; ++i) {
            LONG px = x + i;
            out[i] = (px & 1) ? row[px >> 1] & 0xF : row[px >> 1] >> 4;
        }
        break;
    case BMF_8BPP:
        for (LONG i = 0; i < count; ++i) out[i] = row[x + i];
        break;
    case BMF_24BPP: {
        const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 3;
        for (LONG i = 0; i < count; ++i, p += 3) out[i] = p[0] | (p[1] << 8) | (static_cast<ULONG>(p[2]) << 16);
        break;
    }
    case BMF_32BPP: {
        const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
        // Little-endian pixels are the host's own words here: one copy.
        if constexpr (std::endian::native == std::endian::little && sizeof(ULONG) == 4) {
            if (count > 0)
                std::memmove(out, p, static_cast<std::size_t>(count) * 4);
        } else {
            for (LONG i = 0; i < count; ++i, p += 4)
                out[i] = p[0] | (p[1] << 8) | (static_cast<ULONG>(p[2]) << 16) | (static_cast<ULONG>(p[3]) << 24);
        }
        break;
    }
    default:
        for (LONG i = 0; i < count; ++i) out[i] = 0;
    }
}

void WritePixels(const SURFOBJ* pso, LONG x, LONG y, LONG count, const ULONG* in) {
    BYTE* row = ScanLine(pso, y);
    switch (pso->iBitmapFormat) {
    case BMF_1BPP:
        for (LONG i = 0; i < count; ++i) {
            LONG px = x + i;
            BYTE bit = static_cast<BYTE>(0x80 >> (px & 7));
            row[px >> 3] = (in[i] & 1) ? (row[px >> 3] | bit) : (row[px >> 3] & ~bit);
        }
        break;
    case BMF_4BPP:
        for (LONG i = 0; i < count; ++i) {
            LONG px = x + i;
            BYTE& b = row[px >> 1];
            b = (px & 1) ? static_cast<BYTE>((b & 0xF0) | (in[i] & 0xF))
                         : static_cast<BYTE>((b & 0x0F) | ((in[i] & 0xF) << 4));
        }
        break;
    case BMF_8BPP:
        for (LONG i = 0; i < count; ++i) row[x + i] = static_cast<BYTE>(in[i]);
        break;
    case BMF_24BPP: {
        BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 3;
        for (LONG i = 0; i < count; ++i, p += 3) {
            p[0] = static_cast<BYTE>(in[i]);
            p[1] = static_cast<BYTE>(in[i] >> 8);
            p[2] = static_cast<BYTE>(in[i] >> 16);
        }
        break;
    }
    case BMF_32BPP: {
        BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
        if constexpr (std::endian::native == std::endian::little && sizeof(ULONG) == 4) {
            if (count > 0)
                std::memmove(p, in, static_cast<std::size_t>(count) * 4);
        } else {
            for (LONG i = 0; i < count; ++i, p += 4) {
                p[0] = static_cast<BYTE>(in[i]);
                p[1] = static_cast<BYTE>(in[i] >> 8);
                p[2] = static_cast<BYTE>(in[i] >> 16);
                p[3] = static_cast<BYTE>(in[i] >> 24);
            }
        }
        break;
    }
    default: break;
    }
}

bool IsIndexedFormat(ULONG format) { return format == BMF_1BPP || format == BMF_4BPP || format == BMF_8BPP; }
static bool IsIndexed(ULONG format) { return IsIndexedFormat(format); }

ULONG RgbToPixel(ULONG rgb, ULONG dstFormat, const Palette* dstPal) {
    rgb &= 0xFFFFFF;
    if (!IsIndexed(dstFormat)) return rgb;
    if (!dstPal || dstPal->colors.empty() || dstPal->grayRamp) {
        ULONG gray = Luminance(rgb);
        return dstFormat == BMF_8BPP ? gray : (dstFormat == BMF_4BPP ? gray >> 4 : gray >> 7);
    }
    // Nearest entry of an indexed palette; the first of equals wins.
    ULONG best = 0, bestDist = 0xFFFFFFFFu;
    ULONG limit = 1u << BitsPerPixel(dstFormat);
    for (ULONG i = 0; i < dstPal->colors.size() && i < limit; ++i) {
        ULONG c = dstPal->colors[i]; // 0x00BBGGRR
        int dr = static_cast<int>(c & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
        int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
        int db = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>(rgb & 0xFF);
        ULONG d = static_cast<ULONG>(dr * dr + dg * dg + db * db);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

ULONG PixelToRgb(ULONG pixel, ULONG format, const Palette* pal) {
    if (!IsIndexed(format)) return pixel & 0xFFFFFF;
    if (pal && pixel < pal->colors.size()) {
        ULONG c = pal->colors[pixel];
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    ULONG gray = format == BMF_8BPP ? pixel : (format == BMF_4BPP ? pixel * 17 : (pixel ? 255 : 0));
    return gray * 0x010101u;
}

PixelConverter::PixelConverter(ULONG srcFormat, ULONG dstFormat, XLATEOBJ* pxlo)
    : srcFormat_(srcFormat), dstFormat_(dstFormat), xlo_(pxlo) {
    bool trivial = !pxlo || (pxlo->flXlate & XO_TRIVIAL);
    if (IsIndexed(srcFormat)) {
        ULONG n = 1u << BitsPerPixel(srcFormat);
        table_.resize(n);
        for (ULONG i = 0; i < n; ++i) {
            if (!trivial) {
                table_[i] = XLATEOBJ_iXlate(pxlo, i);
            } else if (IsIndexed(dstFormat)) {
                table_[i] = i & PixelMask(dstFormat);
            } else {
                table_[i] = PixelToRgb(i, srcFormat, nullptr);
            }
        }
        identity_ = trivial && srcFormat == dstFormat;
    } else {
        identity_ = trivial && !IsIndexed(dstFormat);
        if (trivial) xlo_ = nullptr;
        engineXlate_ = xlo_ ? FindXlate(xlo_) : nullptr;
        bool grayDst = dstFormat == BMF_8BPP &&
                       (trivial || (engineXlate_ && (!engineXlate_->dstPal || engineXlate_->dstPal->grayRamp)));
        rgbToGray_ = grayDst;
        // The engine's own translation between two colour formats keeps the colour.
        rgbToRgb_ = !IsIndexed(dstFormat) && engineXlate_ && engineXlate_->table.empty();
    }
}

ULONG PixelConverter::operator()(ULONG pixel) const {
    if (!table_.empty()) return table_[pixel & (table_.size() - 1)];
    if (rgbToGray_) return Luminance(pixel);
    if (engineXlate_) return engineXlate_->Map(pixel & 0xFFFFFF);
    if (xlo_) return XLATEOBJ_iXlate(xlo_, pixel & 0xFFFFFF);
    if (IsIndexed(dstFormat_)) return RgbToPixel(pixel, dstFormat_, nullptr);
    return dstFormat_ == BMF_32BPP && srcFormat_ == BMF_32BPP ? pixel : pixel & 0xFFFFFF;
}

void PixelConverter::Row(const ULONG* in, LONG count, ULONG* out) const {
    if (identity_) {
        for (LONG i = 0; i < count; ++i) out[i] = in[i];
        return;
    }
    if (!table_.empty()) {
        ULONG m = static_cast<ULONG>(table_.size() - 1);
        for (LONG i = 0; i < count; ++i) out[i] = table_[in[i] & m];
        return;
    }
    if (rgbToGray_) {
        for (LONG i = 0; i < count; ++i) out[i] = Luminance(in[i]);
        return;
    }
    if (rgbToRgb_) {
        for (LONG i = 0; i < count; ++i) out[i] = in[i] & 0xFFFFFF;
        return;
    }
    for (LONG i = 0; i < count; ++i) out[i] = (*this)(in[i]);
}

} // namespace platform::engine
