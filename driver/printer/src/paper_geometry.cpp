#include "printer/paper_geometry.h"

#include "devdata/paper_table.h"
#include "cfgfile/settings_store.h"
#include "devmode/devmode_rules.h"
#include "model/known_paper.h"
#include "model/listed_values.h"
#include "nup/nup.h"

#include <utility>

using namespace devmode;

namespace {

constexpr SHORT kPaperA5 = 11;
constexpr SHORT kDeviceCodeA5Turned = 18;
constexpr SHORT kSourceManualFeed = 4;

// Keeps a 16-bit field inside lo..hi, else puts the fallback there.
void Clamp16(Bytes record, I16Field field, SHORT lo, SHORT hi, SHORT fallback)
{
    const SHORT v = Get(record, field);
    if (v < lo || v > hi) Set(record, field, fallback);
}

bool IsNup(SHORT pagesPerSheet) { return pagesPerSheet == 2 || pagesPerSheet == 4 || pagesPerSheet == 9; }

// Millimetres at dpi, truncated toward zero.
LONG Pixels(double mm, DWORD dpi) { return static_cast<LONG>(mm / 25.4 * dpi); }

LONG RoundUp(LONG v, LONG step) { return (v + step - 1) / step * step; }
LONG RoundDown(LONG v, LONG step) { return v / step * step; }

} // namespace

BOOL VaildateSetUIData(PrinterDevmode& dm)
{
    // The custom papers are the user's, in the plug-in's settings file.
    static const bool customPapersFound = (printprops::InstallCustomPaperLookup(), true);
    (void)customPapersFound;
    Bytes pb = dm.bytes();
    Bytes pv = dm.priv();
    Set(pv, priv::Signature, kPrivSignature);
    Set(pv, priv::ColorMode, 1);
    const SHORT duplex = Get(pv, priv::Duplex);
    if (duplex != 1 && duplex != 5) Set(pv, priv::Duplex, 1);
    const std::int32_t scale = Get(pv, priv::ScaleRadio);
    if (scale < 25 || scale > 400) Set(pv, priv::ScaleRadio, 100);
    RepairPrintedLayout(pv);
    Clamp16(pv, priv::Thickness, 0, 4, 2);

    // Every public request is brought to what the plug-in lists and hands
    // back, so a device mode prints alike straight from an application and
    // through the plug-in. The driver's own table then gives the device code.
    PublicValuesToList(pb);
    TakeAskedPaper(pb, pb);
    const int row = GetPaperArrayIndex(Get(pb, pub::dmPaperSize), PaperTable);
    if (row >= 0 && PaperTable[row].manualFeed != 0) {
        Set(pb, pub::dmDefaultSource, kSourceManualFeed);
    }
    return TRUE;
}

void CalcPaperSize(PDEV* pdev, const PrinterDevmode& dm)
{
    DEVDATA& rec = pdev->dd;
    ConstBytes pb = dm.bytes();
    const SHORT paperSize = Get(pb, pub::dmPaperSize);
    const int row = GetPaperArrayIndex(paperSize, PaperTable);
    double w, l, margin;
    if (row < 0) {
        // A paper the table does not know prints as a custom size, 5 mm in on each side.
        w = Get(pb, pub::dmPaperWidth) / 10.0;
        l = Get(pb, pub::dmPaperLength) / 10.0;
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
            Get(dm.priv(), priv::FeedOrient) == 2 && paper.id == kPaperA5 ? kDeviceCodeA5Turned : paper.deviceCode;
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
    if (nup) rec.zoom = Nup_GetScale(pdev);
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
