// The drawing hooks: the core does not rasterise. Each hook checks the device
// record and hands the call to the engine's own drawing with the engine
// bitmap over the page buffer in place of the device surface.
#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "platform/ddi_engine.h"
#include "trace/driver_trace.h"

namespace {

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
// A mix (two ROP2 codes 1..16) as the ROP4 of the same operations, for the trace.
ULONG MixToRop4(MIX mix) {
    static const BYTE kRop2ToRop3[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                         0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
    auto rop3 = [](ULONG rop2) -> ULONG { return rop2 >= 1 && rop2 <= 16 ? kRop2ToRop3[rop2 - 1] : 0; };
    return rop3(mix & 0xFF) | (rop3((mix >> 8) & 0xFF) << 8);
}
#endif

PDEV* Checked(SURFOBJ* pso, const char* hook) {
    PDEV* pdev = ValidatePDEVFromSurfObj(pso);
    if (!pdev) {
        QV_TRACE(0, "! %s: invalid pPDev", hook);
    }
    (void)hook;
    return pdev;
}

// The caller's rectangular clip widened by one pixel to the right and below
// where it fits the path exactly, so strokes on those edges are drawn; null
// when the caller's clip stands.
CLIPOBJ* WidenedStrokeClip(PATHOBJ* ppo, CLIPOBJ* pco) {
    if (!pco || !ppo || pco->iDComplexity != DC_RECT) {
        return nullptr;
    }
    RECTFX bounds{};
    PATHOBJ_vGetBounds(ppo, &bounds);
    RECTL path{bounds.xLeft >> 4, bounds.yTop >> 4, bounds.xRight >> 4, bounds.yBottom >> 4};
    if (path.left < 0) {
        path.left = 0;
    }
    if (path.top < 0) {
        path.top = 0;
    }
    const RECTL& clip = pco->rclBounds;
    const bool rightFits = clip.right == path.right;
    const bool bottomFits = clip.bottom == path.bottom;
    if (clip.left != path.left || clip.top != path.top || (!rightFits && !bottomFits)) {
        return nullptr;
    }
    CLIPOBJ* widened = EngCreateClip();
    if (!widened) {
        return nullptr;
    }
    widened->iDComplexity = DC_RECT;
    widened->iFComplexity = FC_RECT;
    widened->rclBounds = clip;
    if (rightFits) {
        ++widened->rclBounds.right;
    }
    if (bottomFits) {
        ++widened->rclBounds.bottom;
    }
    return widened;
}

} // namespace

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds,
               MIX mix) {
    PDEV* pdev = Checked(pso, "DrvLineTo");
    if (!pdev) {
        return FALSE;
    }
    return EngLineTo(pdev->psoBitmap, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
    PDEV* pdev = Checked(pso, "DrvStrokePath");
    if (!pdev) {
        return FALSE;
    }
    CLIPOBJ* widened = WidenedStrokeClip(ppo, pco);
    BOOL result =
        EngStrokePath(pdev->psoBitmap, ppo, widened ? widened : pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
    if (widened) {
        EngDeleteClip(widened);
    }
    return result;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
    PDEV* pdev = Checked(pso, "DrvStrokeAndFillPath");
    if (!pdev) {
        return FALSE;
    }
    QV_TRACE(0, "DrvStrokeAndFillPath: rop4=0x%04lx", static_cast<unsigned long>(MixToRop4(mixFill)));
    return EngStrokeAndFillPath(pdev->psoBitmap, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg,
                                mixFill, flOptions);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
    PDEV* pdev = Checked(pso, "DrvFillPath");
    if (!pdev) {
        return FALSE;
    }
    QV_TRACE(0, "DrvFillPath: rop4=0x%04lx", static_cast<unsigned long>(MixToRop4(mix)));
    return EngFillPath(pdev->psoBitmap, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
    PDEV* pdev = Checked(psoDest, "DrvStretchBlt");
    if (!pdev) {
        return FALSE;
    }
    return EngStretchBlt(pdev->psoBitmap, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         iMode);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 POINTL* pptlSrc) {
    if (!psoDest || !psoDest->dhpdev) {
        // Not a surface of this driver: the engine copies as it is asked, and
        // its answer is the caller's answer.
        return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    }
    PDEV* pdev = Checked(psoDest, "DrvCopyBits");
    if (!pdev) {
        return FALSE;
    }
    return EngCopyBits(pdev->psoBitmap, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
               COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
               ULONG iMode) {
    PDEV* pdev = Checked(psoTrg, "DrvPlgBlt");
    if (!pdev) {
        return FALSE;
    }
    return EngPlgBlt(pdev->psoBitmap, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx, prcl, pptl, iMode);
}

BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                   RECTL* prclSrc, BLENDOBJ* pBlendObj) {
    PDEV* pdev = Checked(psoDest, "DrvAlphaBlend");
    if (!pdev) {
        return FALSE;
    }
    return EngAlphaBlend(pdev->psoBitmap, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                     PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
    PDEV* pdev = Checked(psoDest, "DrvGradientFill");
    if (!pdev) {
        return FALSE;
    }
    return EngGradientFill(pdev->psoBitmap, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg,
                           ulMode);
}

BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                       RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved) {
    PDEV* pdev = Checked(psoDst, "DrvTransparentBlt");
    if (!pdev) {
        return FALSE;
    }
    return EngTransparentBlt(pdev->psoBitmap, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    PDEV* pdev = Checked(pso, "DrvPaint");
    if (!pdev) {
        return FALSE;
    }
    return EngPaint(pdev->psoBitmap, pco, pbo, pptlBrushOrg, mix);
}

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    PDEV* pdev = Checked(pso, "DrvTextOut");
    if (!pdev) {
        return FALSE;
    }
    if (pfo) {
        pfo->flFontType &= ~static_cast<FLONG>(FO_SIM_BOLD | FO_DBCS_FONT);
    }
    return EngTextOut(pdev->psoBitmap, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}
