#include "printer/image_ops.h"

#include <algorithm>
#include <cstring>

namespace {

size_t Bytes(LONG w, LONG h) { return static_cast<size_t>(w) * static_cast<size_t>(h); }

// Sets columns [x0, x1] of line y, clipped to the image: a frame wider than a
// small image must not reach outside it.
void FillSpan(BYTE* image, LONG w, LONG h, LONG y, LONG x0, LONG x1, BYTE value)
{
    if (y < 0 || y >= h) return;
    x0 = std::max<LONG>(x0, 0);
    x1 = std::min<LONG>(x1, w - 1);
    if (x0 > x1) return;
    std::memset(image + Bytes(w, y) + x0, value, static_cast<size_t>(x1 - x0 + 1));
}

} // namespace

BOOL ReverseImage(BYTE* image, LONG w, LONG h)
{
    if (image == nullptr || w <= 0 || h <= 0) return FALSE;
    std::reverse(image, image + Bytes(w, h));
    return TRUE;
}

BOOL MirrorImage(BYTE* image, LONG w, LONG h)
{
    if (image == nullptr || w <= 0 || h <= 0) return FALSE;
    for (LONG y = 0; y < h; ++y) {
        BYTE* line = image + Bytes(w, y);
        std::reverse(line, line + w);
    }
    return TRUE;
}

BOOL InvertImage(BYTE* image, DWORD n)
{
    if (image == nullptr || n == 0) return FALSE;
    for (DWORD i = 0; i < n; ++i) image[i] = static_cast<BYTE>(255 - image[i]);
    return TRUE;
}

BOOL CenterLines(const BYTE* source, LONG w, LONG h, BYTE* target, LONG th)
{
    if (source == nullptr || target == nullptr || w <= 0 || h <= 0 || th <= 0 || th < h) return FALSE;
    std::memset(target, 255, Bytes(w, th));
    std::memcpy(target + Bytes(w, (th - h) / 2), source, Bytes(w, h));
    return TRUE;
}

BOOL CenterColumns(const BYTE* source, LONG w, LONG h, BYTE* target, LONG tw)
{
    if (source == nullptr || target == nullptr || w <= 0 || h <= 0 || tw <= 0 || tw < w) return FALSE;
    std::memset(target, 255, Bytes(tw, h));
    const LONG left = (tw - w) / 2;
    for (LONG y = 0; y < h; ++y) std::memcpy(target + Bytes(tw, y) + left, source + Bytes(w, y), static_cast<size_t>(w));
    return TRUE;
}

BOOL DrawPageFrame(BYTE* image, LONG w, LONG h, LONG inset, LONG thickness, LONG style, BYTE value)
{
    if (image == nullptr || w < 1 || h < 1 || inset < 1 || inset > 100 || thickness < 1 || thickness > 50 ||
        style != kFrameSolid)
        return FALSE;
    const LONG right = w - inset - 1;
    for (LONG i = 0; i < thickness; ++i) {
        FillSpan(image, w, h, inset + i, inset, right, value);
        FillSpan(image, w, h, h - inset - thickness + i, inset, right, value);
    }
    for (LONG y = inset + thickness; y < h - inset - thickness; ++y) {
        FillSpan(image, w, h, y, inset, inset + thickness - 1, value);
        FillSpan(image, w, h, y, w - inset - thickness, right, value);
    }
    return TRUE;
}
