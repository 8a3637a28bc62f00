// DrvRealizeBrush: GDI brushes as 32 x 32 one-bit device patterns, enlarged
// to the device resolution and dithered when the brush has other colours
// than black and white.
#include <cstring>

#include "core/ddi_entries.h"
#include "core/pdev.h"
#include "draw/brush_tables.h"
#include "draw/rbrush.h"
#include "platform/ddi_engine.h"
#include "trace/driver_trace.h"

namespace {

constexpr ULONG kMaxPaletteEntries = 18;
constexpr LONG kSourceSide = 8;

ULONG BitsPerPixel(ULONG format) {
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    default: return 24;
    }
}

void PutRow(RBRUSH* rb, LONG row, std::uint32_t bits) {
    BYTE* p = DevicePatternRow(rb, row);
    p[0] = static_cast<BYTE>(bits >> 24);
    p[1] = static_cast<BYTE>(bits >> 16);
    p[2] = static_cast<BYTE>(bits >> 8);
    p[3] = static_cast<BYTE>(bits);
}

std::uint32_t GetRow(RBRUSH* rb, LONG row) {
    const BYTE* p = DevicePatternRow(rb, row);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void StandardHatch(RBRUSH* rb, ULONG hatch) {
    for (LONG r = 0; r < kDevicePatternSide; ++r) {
        std::uint32_t row16 = kStandardHatches[hatch][r % 16];
        PutRow(rb, r, (row16 << 16) | row16);
    }
}

// Each bit of `byte` widened to `factor` bits, most significant first.
std::uint32_t Widen(BYTE byte, int factor) {
    std::uint32_t out = 0;
    for (int bit = 7; bit >= 0; --bit) {
        std::uint32_t v = (byte >> bit) & 1u;
        for (int i = 0; i < factor; ++i) {
            out = (out << 1) | v;
        }
    }
    return out;
}

// Which of the known diagonal and dotted patterns the eight rows are.
ULONG EqualHatch(const BYTE rows[8]) {
    auto le = [](const BYTE* b) {
        return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
               (std::uint32_t{b[3]} << 24);
    };
    const std::uint32_t a = le(rows);
    const std::uint32_t b = le(rows + 4);
    ULONG id = 7;
    if ((a == 0xEEDDBB77 && b == 0xEEDDBB77) || (a == 0xEFDFBF7F && b == 0xFEFDFBF7)) {
        id = 0;
    } else if ((a == 0x77BBDDEE && b == 0xEEDDBB77) || (a == 0xFEFDFBF7 && b == 0xEFDFBF7F)) {
        id = 1;
    } else if ((a == 0xAADDAA77 && b == 0xAADDAA77) || (a == 0xE7DAAD7E && b == 0x7EADDAE7)) {
        id = 2;
    } else if (a == 0xFFFFFF7F && b == 0xFFFFFFF7) {
        id = 255;
    } else if (a == 0xFFF7FF7F && b == 0xFFF7FF7F) {
        id = 256;
    } else if (a == 0xFFDDFF77 && b == 0xFFDDFF77) {
        id = 257;
    } else if (a == 0xDD77DD77 && b == 0xDD77DD77) {
        id = 258;
    }
    QV_TRACE(0, "EqualHatch : HatchID=%ld bytes", static_cast<long>(id));
    return id;
}

// The pattern brush's device pattern from the first byte of each source row.
ULONG PatternFromSource(RBRUSH* rb, const BYTE firstBytes[8], const PDEV* pdev) {
    const ULONG recognised = EqualHatch(firstBytes);
    if (pdev->dd.xDpi == 600 && pdev->dd.yDpi == 600) {
        // Each source pixel a 2 x 2 block, tiled twice each way.
        for (LONG r = 0; r < kDevicePatternSide; ++r) {
            std::uint32_t row16 = Widen(firstBytes[(r / 2) % 8], 2);
            PutRow(rb, r, (row16 << 16) | row16);
        }
    } else if (recognised <= 2) {
        for (LONG r = 0; r < kDevicePatternSide; ++r) {
            PutRow(rb, r, WideDiagonalRow(static_cast<int>(recognised), r));
        }
    } else {
        // Each source pixel a 4 x 4 block.
        for (LONG r = 0; r < kDevicePatternSide; ++r) {
            PutRow(rb, r, Widen(firstBytes[r / 4], 4));
        }
    }
    return recognised;
}

ULONG Gray(ULONG entry) {
    return (77 * (entry & 0xFF) + 151 * ((entry >> 8) & 0xFF) + 28 * ((entry >> 16) & 0xFF)) / 256;
}

// Halftone bit (x, y) of a gray: white where the gray reaches the threshold.
bool HalftoneWhite(ULONG gray, LONG x, LONG y) { return gray >= kBrushDither[y % 16][x % 16]; }

void DitherPattern(RBRUSH* rb, const ULONG palette[2], ULONG recognised) {
    QV_TRACE(0, "DrvRealizeBrush : dithering pattern ");
    ULONG gray[2] = {Gray(palette[0]), Gray(palette[1])};
    if (recognised >= 255 && recognised <= 258) {
        static const double kLighten[4] = {0.4, 0.5, 0.6, 0.7};
        for (ULONG& g : gray) {
            if (g != 255) {
                g = static_cast<ULONG>(g * kLighten[recognised - 255]);
            }
        }
    }
    for (LONG y = 0; y < kDevicePatternSide; ++y) {
        std::uint32_t in = GetRow(rb, y);
        std::uint32_t out = 0;
        for (LONG x = 0; x < kDevicePatternSide; ++x) {
            bool takeSecond = (in >> (31 - x)) & 1u;
            bool white = HalftoneWhite(gray[takeSecond ? 1 : 0], x, y);
            out = (out << 1) | (white ? 1u : 0u);
        }
        PutRow(rb, y, out);
    }
}

} // namespace

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                     ULONG iHatch) {
    PDEV* pdev = ValidatePDEVFromSurfObj(psoTarget);
    if (!pdev) {
        QV_TRACE(0, "! DrvRealizeBrush: invalid pPDev");
        return FALSE;
    }
    // The pattern is read eight rows deep: a shorter one is left to the engine.
    if (!pbo || !psoPattern || psoMask || psoPattern->sizlBitmap.cx != kSourceSide ||
        psoPattern->sizlBitmap.cy < kSourceSide || !psoPattern->pvScan0) {
        return FALSE;
    }
    const LONG height = psoPattern->sizlBitmap.cy;
    const ULONG bpp = BitsPerPixel(psoPattern->iBitmapFormat);
    const LONG rowBytes = static_cast<LONG>((kSourceSide * bpp + 31) / 32 * 4);
    const std::size_t sourceBytes = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    const LONG delta = psoPattern->lDelta < 0 ? -psoPattern->lDelta : psoPattern->lDelta;
    if (delta < rowBytes || sourceBytes > 0xFFFFFFFFu - kRbrushHeaderSize) {
        return FALSE;
    }
    auto* rb = static_cast<RBRUSH*>(BRUSHOBJ_pvAllocRbrush(pbo, static_cast<ULONG>(kRbrushHeaderSize + sourceBytes)));
    if (!rb) {
        return FALSE;
    }
    std::memset(static_cast<void*>(rb), 0, kRbrushHeaderSize + sourceBytes);
    rb->kind = kRbrushKind;
    rb->hatch = iHatch;

    ULONG recognised = 7;
    if (iHatch < HS_DDI_MAX) {
        StandardHatch(rb, iHatch);
    } else {
        rb->width = psoPattern->sizlBitmap.cx;
        rb->height = height;
        rb->format = psoPattern->iBitmapFormat;
        rb->bitmapFlags = psoPattern->fjBitmap;
        rb->rowBytes = rowBytes;
        BYTE* source = RbrushSource(rb);
        const auto* scan = static_cast<const BYTE*>(psoPattern->pvScan0);
        for (LONG r = 0; r < height; ++r) {
            std::memcpy(source + static_cast<std::size_t>(r) * rowBytes, scan + static_cast<std::ptrdiff_t>(r) * psoPattern->lDelta,
                        static_cast<std::size_t>(rowBytes));
        }
        BYTE firstBytes[8];
        for (LONG r = 0; r < kSourceSide; ++r) {
            firstBytes[r] = source[static_cast<std::size_t>(r) * rowBytes];
        }
        recognised = PatternFromSource(rb, firstBytes, pdev);
    }
    rb->patternWidth = kDevicePatternSide;
    rb->patternHeight = kDevicePatternSide;

    if (pxlo && (pxlo->flXlate & XO_TABLE)) {
        ULONG palette[kMaxPaletteEntries] = {};
        ULONG n = XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, kMaxPaletteEntries, palette);
        if (n != 2 || (palette[0] & 0xFFFFFF) != 0 || (palette[1] & 0xFFFFFF) != 0xFFFFFF) {
            DitherPattern(rb, palette, recognised);
        }
    } else {
        QV_TRACE(0, "! DrvRealizeBrush : not compatiable with device");
    }
    pbo->pvRbrush = rb;
    return TRUE;
}
