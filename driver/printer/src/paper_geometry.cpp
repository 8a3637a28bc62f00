#include "printer/paper_geometry.h"
#include "paper_geometry_interim.h"

#include <platform/bytes.h>

#include <utility>

namespace dmo = devmode_offsets;
using platform::GetU16LE;
using platform::GetU32LE;
using platform::PutU16LE;
using platform::PutU32LE;

namespace {

constexpr DWORD kPrivSignature = 0x56495250; // "PRIV"
constexpr SHORT kPaperA5 = 11;
constexpr SHORT kDeviceCodeA5Turned = 18;
constexpr SHORT kSourceManualFeed = 4;

SHORT GetI16(std::span<const BYTE> dm, size_t off) { return static_cast<SHORT>(GetU16LE(dm, off)); }
void PutI16(std::span<BYTE> dm, size_t off, SHORT v) { PutU16LE(dm, off, static_cast<WORD>(v)); }

// Keeps a 16-bit field inside lo..hi, else puts the fallback there.
void Clamp16(std::span<BYTE> dm, size_t off, SHORT lo, SHORT hi, SHORT fallback)
{
    const SHORT v = GetI16(dm, off);
    if (v < lo || v > hi) PutI16(dm, off, fallback);
}

bool IsNup(SHORT pagesPerSheet) { return pagesPerSheet == 2 || pagesPerSheet == 4 || pagesPerSheet == 9; }

// Millimetres at dpi, truncated toward zero.
LONG Pixels(double mm, DWORD dpi) { return static_cast<LONG>(mm / 25.4 * dpi); }

LONG RoundUp(LONG v, LONG step) { return (v + step - 1) / step * step; }
LONG RoundDown(LONG v, LONG step) { return v / step * step; }

} // namespace

BOOL VaildateSetUIData(std::span<BYTE> dm)
{
    if (dm.size() < dmo::kDevmodeSize) return TRUE; // nothing of ours to repair
    PutU32LE(dm, dmo::Signature, kPrivSignature);
    PutI16(dm, dmo::ColorMode, 1);
    const SHORT duplex = GetI16(dm, dmo::Duplex);
    if (duplex != 1 && duplex != 5) PutI16(dm, dmo::Duplex, 1);
    const LONG scale = static_cast<LONG>(GetU32LE(dm, dmo::ScaleRadio));
    if (scale < 25 || scale > 400) PutU32LE(dm, dmo::ScaleRadio, 100);
    const SHORT up = GetI16(dm, dmo::MultipleUp);
    if (up != 1 && up != 2 && up != 4 && up != 9 && up != 22) PutI16(dm, dmo::MultipleUp, 1);
    Clamp16(dm, dmo::Thickness, 0, 4, 2);
    Clamp16(dm, dmo::Zoom, 25, 400, 100);

    const int row = GetPaperArrayIndex(GetI16(dm, dmo::dmPaperSize), PaperTable);
    if (row < 0) {
        Clamp16(dm, dmo::dmPaperWidth, 750, 2160, 2100);
        Clamp16(dm, dmo::dmPaperLength, 1480, 3560, 2970);
    } else if (PaperTable[row].manualFeed != 0) {
        PutI16(dm, dmo::dmDefaultSource, kSourceManualFeed);
    }
    return TRUE;
}

void CalcPaperSize(GeometryRecord& rec, std::span<const BYTE> dm)
{
    const SHORT paperSize = GetI16(dm, dmo::dmPaperSize);
    const int row = GetPaperArrayIndex(paperSize, PaperTable);
    double w, l, margin;
    if (row < 0) {
        // A paper the table does not know prints as a custom size, 5 mm in on each side.
        w = GetI16(dm, dmo::dmPaperWidth) / 10.0;
        l = GetI16(dm, dmo::dmPaperLength) / 10.0;
        margin = 10;
        rec.paperId = paperSize;
        rec.devicePaperCode = 0;
        rec.paperExtra[0] = rec.paperExtra[1] = 0;
    } else {
        const PAPERINFO& paper = PaperTable[row];
        w = paper.width / 10.0;
        l = paper.height / 10.0;
        margin = 2.0 * paper.margin;
        rec.paperId = paper.id;
        rec.devicePaperCode =
            GetI16(dm, dmo::FeedOrient) == 2 && paper.id == kPaperA5 ? kDeviceCodeA5Turned : paper.deviceCode;
        rec.paperExtra[0] = paper.extra[0];
        rec.paperExtra[1] = paper.extra[1];
    }
    LONG* whole = rec.EntireSurfacePixel;
    LONG* printable = rec.PrintableSurfacePixel;
    whole[0] = Pixels(w, rec.xDpi);
    whole[1] = Pixels(l, rec.yDpi);
    printable[0] = Pixels(w - margin, rec.xDpi);
    printable[1] = Pixels(l - margin, rec.yDpi);
    if (rec.orientation == 2) {
        std::swap(whole[0], whole[1]);
        std::swap(printable[0], printable[1]);
    }
    LONG org[2] = {printable[0], printable[1]};

    const bool nup = IsNup(rec.pagesPerSheet);
    if (nup) rec.zoom = Nup_GetScale(rec);
    rec.banding = (rec.zoom > 100 || (rec.poster >= 2 && rec.poster <= 4)) && !nup ? 1 : 0;
    if (!nup && rec.zoom >= 25 && rec.zoom < 100)
        for (LONG& side : org) side = static_cast<LONG>(side * rec.zoom / 100);
    if (rec.zoom != 100)
        for (int i = 0; i < 2; ++i) printable[i] = static_cast<LONG>(printable[i] * rec.zoom / 100);

    for (int i = 0; i < 2; ++i) {
        printable[i] = nup ? RoundDown(printable[i], 8) : RoundUp(printable[i], 32);
        rec.OrgSizePix[i] = static_cast<DWORD>(RoundUp(org[i], 32));
        rec.sendPageFormat[i] = rec.OrgSizePix[i];
    }
}
