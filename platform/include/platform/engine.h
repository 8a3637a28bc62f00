// GDI's side of the engine: what GDI (and tests standing in for it) uses to
// build the objects it hands to drivers, and to route drawing to a driver's
// hooks. Drivers never call these; they see only ddi_engine.h.
#pragma once

#include <string>
#include <vector>

#include "platform/ddi_engine.h"

namespace platform::engine {

// ---- Screen pictures ----------------------------------------------------------
// A surface a window's picture lies in: text on it is drawn as Windows draws
// it on screen, grey-scale anti-aliased and hinted; on every other surface
// (pages, bitmaps programs draw) glyphs stay one-bit.
void MarkScreenSurface(SURFOBJ* pso);
bool IsScreenSurface(const SURFOBJ* pso);

// ---- Devices: a loaded driver's function table and its device record -------

HDEV CreateDevice(const DRVENABLEDATA& driver);
void DeleteDevice(HDEV hdev);
void SetDevicePdev(HDEV hdev, DHPDEV dhpdev);
DHPDEV DevicePdev(HDEV hdev);
// The driver's entry point for `index`, or null.
PFN DeviceFunction(HDEV hdev, ULONG index);
// What EngCheckAbort reports for surfaces of this device (the spooler sets it).
void SetDeviceAbort(HDEV hdev, bool aborted);

// The drawing entry points a device context calls. Every slot defaults to the
// engine's own function; a surface that a driver hooked gets the driver's.
struct DrawHooks {
    PFN_DrvBitBlt bitBlt = EngBitBlt;
    PFN_DrvCopyBits copyBits = EngCopyBits;
    PFN_DrvStretchBlt stretchBlt = EngStretchBlt;
    PFN_DrvPlgBlt plgBlt = EngPlgBlt;
    PFN_DrvAlphaBlend alphaBlend = EngAlphaBlend;
    PFN_DrvGradientFill gradientFill = EngGradientFill;
    PFN_DrvTransparentBlt transparentBlt = EngTransparentBlt;
    PFN_DrvPaint paint = EngPaint;
    PFN_DrvLineTo lineTo = EngLineTo;
    PFN_DrvStrokePath strokePath = EngStrokePath;
    PFN_DrvFillPath fillPath = EngFillPath;
    PFN_DrvStrokeAndFillPath strokeAndFillPath = EngStrokeAndFillPath;
    PFN_DrvTextOut textOut = EngTextOut;
};
// The hooks the surface's driver registered with EngAssociateSurface.
DrawHooks HooksForSurface(SURFOBJ* pso);

// ---- Surfaces -----------------------------------------------------------------

FLONG SurfaceHooks(HSURF hsurf);
bool IsBandingSurface(HSURF hsurf);
// The palette that gives the surface's pixel values their colours (null: the
// format's own meaning, or a gray ramp for 8-bit surfaces).
void SetSurfacePalette(HSURF hsurf, HPALETTE hpal);
HPALETTE SurfacePalette(SURFOBJ* pso);
// EngCreateBitmap, with its own bits left unset unless `cleared`: for a
// caller that writes every byte before any is read.
HBITMAP CreateBitmapSurface(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits, bool cleared);
// Bytes of one scan line of `width` pixels in `format`, rounded to 32 bits.
LONG ScanlineBytes(LONG width, ULONG format);
ULONG BitsPerPixel(ULONG format);

// ---- Palettes and colour translation ---------------------------------------

bool PaletteEntries(HPALETTE hpal, std::vector<ULONG>& colors);
// Translation of pixels of (srcFormat, srcPal) to pixels of (dstFormat, dstPal).
XLATEOBJ* CreateXlate(ULONG srcFormat, HPALETTE srcPal, ULONG dstFormat, HPALETTE dstPal);
void DeleteXlate(XLATEOBJ* pxlo);
// A COLORREF as a pixel of the given format and palette.
ULONG ColorToPixel(COLORREF color, ULONG dstFormat, HPALETTE dstPal);

// ---- Clipping -------------------------------------------------------------------

// A clip object of the given rectangles (DC_RECT for one, DC_COMPLEX for more;
// rectangles must not overlap). Delete with EngDeleteClip.
CLIPOBJ* CreateRegionClip(const std::vector<RECTL>& rects);

// ---- Brushes --------------------------------------------------------------------

BRUSHOBJ* CreateSolidBrushObj(ULONG pixel);
// A pattern or hatch brush for drawing on `target`: `pattern` is the brush's
// bitmap (for a hatch the 8 x 8 one-bit hatch, 0 = hatch colour, 1 = background),
// `xlate` translates its pixels to the target's. With `transparentBackground`
// the pattern's 1-bits of a one-bit pattern are not drawn.
BRUSHOBJ* CreatePatternBrushObj(SURFOBJ* target, HSURF pattern, XLATEOBJ* xlate, ULONG iHatch,
                                bool transparentBackground);
void DeleteBrushObj(BRUSHOBJ* pbo);
// The 8 x 8 one-bit bitmap of a standard hatch (HS_HORIZONTAL..HS_DIAGCROSS).
HSURF CreateHatchSurface(ULONG hatchStyle);

// ---- Fonts and strings -----------------------------------------------------------

struct FontMetrics {
    LONG height;  // ascent + descent, pixels
    LONG ascent;
    LONG descent;
    LONG internalLeading;
    LONG avgCharWidth;
    LONG maxCharWidth;
};

// A font realised for the device from a logical font (heights in device
// pixels; negative lfHeight is the em height). Null when no font can be had.
FONTOBJ* CreateFontObj(const LOGFONTW& lf);
void DeleteFontObj(FONTOBJ* pfo);
bool GetFontMetrics(FONTOBJ* pfo, FontMetrics& metrics);
// Family name of the file the font was realised from.
std::u16string FontFamilyName(FONTOBJ* pfo);
// Advance of the text along its baseline, in pixels (unrotated), shaped as
// it is drawn.
bool TextExtent(FONTOBJ* pfo, const WCHAR* text, ULONG count, SIZE& extent);
// A string object: glyph positions with the leftmost glyph's origin (its
// baseline point) at `origin`; `dx`, when given, are the advances to use,
// one per UTF-16 unit in reading order. Complex scripts are shaped and the
// line is put in visual order by the bidirectional algorithm, in a paragraph
// read right to left when `rightToLeft`.
STROBJ* CreateStrObj(FONTOBJ* pfo, const WCHAR* text, ULONG count, POINTL origin, const INT* dx,
                     bool rightToLeft = false);
void DeleteStrObj(STROBJ* pstro);

// Font families installed on the machine, by their own names.
std::vector<std::u16string> InstalledFontFamilies();
// The installed family a face name stands for (its own name, or the family
// the font configuration maps it to, as "Arial" to a metric-compatible
// family); empty when the name stands for nothing installed.
std::u16string ResolveFontFamily(const std::u16string& faceName);

} // namespace platform::engine
