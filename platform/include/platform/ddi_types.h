// Records, constants and entry-point types of the graphics driver interface:
// what GDI and a rendering driver exchange (x64 layouts).
#pragma once

#include <cstddef>

#include "platform/gdi_types.h"

using FIX = LONG; // 28.4 fixed point
using HGLYPH = ULONG;
using MIX = ULONG;
using ROP4 = ULONG;
using PFN = LONG_PTR (*)();

// FIX coordinates carry 4 fractional bits, so 16 is exactly one pixel and 1.5 pixels is stored as
// 24.
struct POINTFIX {
    FIX x;
    FIX y;
};

// Uses the same 28.4 units as POINTFIX; PATHOBJ_vGetBounds, for example, reports a path's bounds
// in this form.
struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};

struct POINTFL {
    FLOATL x;
    FLOATL y;
};

// Holds either a float or a LONG in the same 4 bytes. The owning record's flags say which member
// is meant, as LINEATTRS does with LA_GEOMETRIC.
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};

// ---- Driver entry ----------------------------------------------------------

struct DRVFN {
    // One of the INDEX_Drv* numbers below, saying which entry point pfn holds.
    ULONG iFunc;
    PFN pfn;
};

// Entry points travel as PFN; these convert without a function-type warning.
template <class F> inline PFN ToPfn(F f) { return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f)); }
// The round trip gives back the original pointer only when F is exactly the type the PFN was made
// from. Calling through any other function type is undefined behaviour.
template <class F> inline F FromPfn(PFN p) { return reinterpret_cast<F>(reinterpret_cast<void (*)()>(p)); }

struct DRVENABLEDATA {
    ULONG iDriverVersion;
    // The number of DRVFN records in the array at pdrvfn.
    ULONG c;
    DRVFN* pdrvfn;
};

#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DRVQUERY_USERMODE 1

// Slots of the driver function table. The numbering has gaps for entry points this header leaves
// unnamed, and INDEX_LAST (89) lies above every index given here.
#define INDEX_DrvEnablePDEV 0
#define INDEX_DrvCompletePDEV 1
#define INDEX_DrvDisablePDEV 2
#define INDEX_DrvEnableSurface 3
#define INDEX_DrvDisableSurface 4
#define INDEX_DrvResetPDEV 7
#define INDEX_DrvDisableDriver 8
#define INDEX_DrvRealizeBrush 12
#define INDEX_DrvDitherColor 13
#define INDEX_DrvStrokePath 14
#define INDEX_DrvFillPath 15
#define INDEX_DrvStrokeAndFillPath 16
#define INDEX_DrvPaint 17
#define INDEX_DrvBitBlt 18
#define INDEX_DrvCopyBits 19
#define INDEX_DrvStretchBlt 20
#define INDEX_DrvTextOut 23
#define INDEX_DrvEscape 24
#define INDEX_DrvLineTo 31
#define INDEX_DrvSendPage 32
#define INDEX_DrvStartPage 33
#define INDEX_DrvEndDoc 34
#define INDEX_DrvStartDoc 35
#define INDEX_DrvGetGlyphMode 37
#define INDEX_DrvStartBanding 57
#define INDEX_DrvNextBand 58
#define INDEX_DrvGradientFill 68
#define INDEX_DrvPlgBlt 70
#define INDEX_DrvAlphaBlend 71
#define INDEX_DrvTransparentBlt 74
#define INDEX_DrvQueryPerBandInfo 75
#define INDEX_LAST 89

// ---- Device capabilities ---------------------------------------------------

using LDECI4 = LONG;

struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

struct COLORINFO {
    CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
    LDECI4 RedGamma, GreenGamma, BlueGamma;
    LDECI4 MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye, YellowInMagentaDye, CyanInYellowDye,
        MagentaInYellowDye;
};

// This layout must match the x64 record byte for byte, which the asserts below check. Adding,
// removing or reordering a field shifts every later offset.
struct GDIINFO {
    ULONG ulVersion;
    // DT_RASDISPLAY or DT_RASPRINTER.
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    FLONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    FLONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    // An HT_FORMAT_* value such as HT_FORMAT_8BPP.
    ULONG ulHTOutputFormat;
    FLONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    FLONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
static_assert(sizeof(COLORINFO) == 120);
// Worked offsets: the 22 four-byte fields before ptlPhysOffset put it at 88. POINTL and SIZEL take
// 16 bytes and ulNumPalReg 4, which places ciDevice at 108. The 120 bytes of COLORINFO reach 228,
// and thirteen ULONGs reach 280, already 8-aligned for pHTPatA. Three pointers end at 304, three
// ULONGs end at 316, and padding to pointer alignment gives 320.
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ciDevice) == 108 &&
              offsetof(GDIINFO, ulDevicePelsDPI) == 228 && offsetof(GDIINFO, pHTPatA) == 280 &&
              offsetof(GDIINFO, ulPhysicalPixelGamma) == 312 && sizeof(GDIINFO) == 320);

#define GDI_DRIVER_VERSION 0x4000
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define HT_FORMAT_8BPP 4

struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    // The 4 bytes before hpalDefault are padding that lines the handle up on 8 bytes.
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
// Worked offsets: the 4-byte caps plus three LOGFONTW of 92 bytes end at 280. Two ULONGs and two
// USHORTs end at 292, and the handle's 8-byte alignment moves it to 296. flGraphicsCaps2 ends at
// 308, padded to 312.
static_assert(offsetof(DEVINFO, hpalDefault) == 296 && sizeof(DEVINFO) == 312);

// Bits for DEVINFO::flGraphicsCaps, combined with OR.
#define GCAPS_HALFTONE 0x00000400
#define GCAPS_MONO_DITHER 0x00008000
#define GCAPS_ARBRUSHOPAQUE 0x10000000
#define GCAPS_ARBRUSHTEXT 0x20000000
#define GCAPS_SCREENPRECISION 0x40000000
#define GCAPS_FONT_RASTERIZER 0x80000000
#define GCAPS_NUWINDINGFILL 0x00000010

// ---- Surfaces ----------------------------------------------------------------

struct SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    // pvBits is the start of the cjBits-byte allocation, while pvScan0 is the first scan line and
    // lDelta the signed byte step between lines. For a 32bpp surface, pixel (x, y) therefore
    // starts at pvScan0 + y * lDelta + x * 4.
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};
// Worked offsets: four 8-byte handles end at 32. SIZEL and cjBits end at 44, so pvBits is padded
// to 48. pvScan0 then sits at 56, lDelta at 64, iUniq at 68 and iBitmapFormat at 72, and the two
// USHORTs end at 80.
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32 && offsetof(SURFOBJ, pvBits) == 48 &&
              offsetof(SURFOBJ, iBitmapFormat) == 72 && sizeof(SURFOBJ) == 80);

// Values of SURFOBJ::iBitmapFormat and of the format arguments. They rise with colour depth, so 3
// means 8 bits per pixel.
#define BMF_1BPP 1
#define BMF_4BPP 2
#define BMF_8BPP 3
#define BMF_16BPP 4
#define BMF_24BPP 5
#define BMF_32BPP 6

// Bits for EngCreateBitmap's fl and for SURFOBJ::fjBitmap.
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020

// Values of SURFOBJ::iType.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// Bits for EngAssociateSurface's flHooks, one per hookable call.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000

struct PERBANDINFO {
    // Filled by DrvQueryPerBandInfo. When the driver sets bRepeatThisBand, the same band is played
    // again.
    BOOL bRepeatThisBand;
    SIZEL szlBand;
    ULONG ulHorzRes;
    ULONG ulVertRes;
};

// ---- Clipping ----------------------------------------------------------------

struct CLIPOBJ {
    ULONG iUniq;
    // With DC_TRIVIAL no clipping applies. With DC_RECT, rclBounds is the whole clip region. With
    // DC_COMPLEX the rectangles must be enumerated through CLIPOBJ_cEnumStart.
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define OC_BANK_CLIP 1

#define CT_RECTANGLES 0
#define CD_RIGHTDOWN 0
#define CD_LEFTDOWN 1
#define CD_RIGHTUP 2
#define CD_LEFTUP 3
#define CD_ANY 4

struct ENUMRECTS {
    // Variable length: arcl is declared with one element, but CLIPOBJ_bEnum writes c of them into
    // the buffer of cj bytes it is given. The array starts at offset 4, so a 132-byte buffer holds
    // 8 rectangles of 16 bytes each.
    ULONG c;
    RECTL arcl[1];
};

// ---- Brushes, colour translation ----------------------------------------------

struct BRUSHOBJ {
    // 0xFFFFFFFF means the brush is not solid, and the drawing code must use the realized form
    // from BRUSHOBJ_pvGetRbrush.
    ULONG iSolidColor;
    PVOID pvRbrush;
    FLONG flColorType;
};

#define HS_DDI_MAX 6

struct XLATEOBJ {
    ULONG iUniq;
    // With XO_TRIVIAL, source and destination colours are equal. With XO_TABLE, pulXlate holds
    // cEntries destination colours indexed by source index, so source index 5 maps to pulXlate[5].
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG* pulXlate;
};

#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2

#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008

#define DCR_SOLID 0
#define DCR_DRIVER 1
#define DCR_HALFTONE 2

// Declared only; these are used solely through pointers, so their fields are never read here.
struct COLORADJUSTMENT;
struct XFORMOBJ;

struct BLENDOBJ {
    BLENDFUNCTION BlendFunction;
};

// ---- Paths and lines -------------------------------------------------------

struct PATHOBJ {
    // PO_* bits; PO_BEZIERS means PATHDATA runs may carry PD_BEZIERS points.
    FLONG fl;
    ULONG cCurves;
};

struct PATHDATA {
    // PD_* bits describing the run of count POINTFIX values at pptfx.
    FLONG flags;
    ULONG count;
    POINTFIX* pptfx;
};

#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002

#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010

#define FP_ALTERNATEMODE 1
#define FP_WINDINGMODE 2

struct LINEATTRS {
    // LA_* bits. With LA_GEOMETRIC, elWidth is read as a float; otherwise it is read as an
    // integer. When LA_STYLED is set, pstyle holds cstyle style entries.
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    FLOAT_LONG elStyleState;
};

#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

#define JOIN_ROUND 0
#define JOIN_BEVEL 1
#define JOIN_MITER 2
#define ENDCAP_ROUND 0
#define ENDCAP_SQUARE 1
#define ENDCAP_BUTT 2

// ---- Fonts and strings ------------------------------------------------------

struct FONTOBJ {
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
};

// Bits for FONTOBJ::flFontType.
#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_DBCS_FONT 0x01000000

// Glyph modes and FONTOBJ_cGetGlyphs modes.
#define FO_HGLYPHS 0
#define FO_GLYPHBITS 1
#define FO_PATHOBJ 2

// One-bit glyph image: rows of (cx + 7) / 8 bytes, most significant bit leftmost.
struct GLYPHBITS {
    // aj is variable length. A glyph 10 pixels wide has (10 + 7) / 8 = 2 bytes per row, so a 10 ×
    // 3 glyph takes 6 bytes of aj.
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
};

// Which member is valid follows the glyph mode: pgb for FO_GLYPHBITS, ppo for FO_PATHOBJ.
union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};

struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};

struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    // A nonzero ulCharInc spaces glyphs evenly by that amount from the first one. When pgp is
    // null, the positions come from STROBJ_bEnum instead.
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};

// Bits for STROBJ::flAccel.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008

// ---- Driver entry points, as GDI calls them ----------------------------------

using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                     ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvQueryPerBandInfo = BOOL (*)(SURFOBJ* pso, PERBANDINFO* pbi);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch);
using PFN_DrvDitherColor = ULONG (*)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG* pul);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV dhpdev, FONTOBJ* pfo);

// The drawing entry points: each Drv hook has the signature of its Eng fall-back.
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                               POINTL* pptlBrush, ROP4 rop4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 RECTL* prclDest, POINTL* pptlSrc);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
using PFN_DrvPlgBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl,
                               POINTL* pptl, ULONG iMode);
using PFN_DrvAlphaBlend = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   RECTL* prclDest, RECTL* prclSrc, BLENDOBJ* pBlendObj);
using PFN_DrvGradientFill = BOOL (*)(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex,
                                     ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents,
                                     POINTL* pptlDitherOrg, ULONG ulMode);
using PFN_DrvTransparentBlt = BOOL (*)(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                       RECTL* prclDst, RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved);
using PFN_DrvPaint = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* prclBounds, MIX mix);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                 MIX mix, FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                MIX mix);
