#include "fill_devdata.h"

#include <algorithm>
#include <array>

#include "backend_hooks.h"
#include "devmode/devmode_rules.h"
#include "core/pdev.h"
#include "trace/driver_trace.h"

using namespace devmode;

namespace {

template <std::size_t N>
void CopyWide(const std::u16string& from, WCHAR (&to)[N]) {
    std::size_t n = std::min(from.size(), N - 1);
    std::copy_n(from.begin(), n, to);
    std::fill(to + n, to + N, 0);
}

SHORT DarknessPercent(SHORT index) {
    switch (index) {
    case 0: return 10;
    case 1: return 30;
    case 3: return 70;
    case 4: return 90;
    default: return 50;
    }
}

void FillWatermark(WATERMARKINFO& w, ConstBytes rec) {
    w = WATERMARKINFO{};
    switch (Get(rec, wm::Kind)) {
    case wm::kKindText:
        w.kind = wm::kKindText;
        CopyWide(Get(rec, wm::Text), w.text);
        CopyWide(Get(rec, wm::FontFace), w.fontFace);
        w.angle = Get(rec, wm::Angle);
        w.fontSize = Get(rec, wm::FontSize);
        w.darkness = DarknessPercent(Get(rec, wm::DarknessIndex));
        w.style = static_cast<SHORT>((Get(rec, wm::Bold) == 1 ? 1 : 0) + (Get(rec, wm::Italic) == 1 ? 2 : 0));
        w.notCentred = Get(rec, wm::Position) == wm::kPositionCentre ? 0 : 1;
        w.xPercent = static_cast<DWORD>(Get(rec, wm::XPercent));
        w.yPercent = static_cast<DWORD>(Get(rec, wm::YPercent));
        break;
    case wm::kKindBitmap:
        w.kind = wm::kKindBitmap;
        CopyWide(Get(rec, wm::BitmapPath), w.bitmapPath);
        w.bitmapMode = Get(rec, wm::Blend) == 1 ? 1 : 0; // 1 blend into the page, 0 cover it
        break;
    default:
        w.kind = wm::kKindNone;
        break;
    }
}

// What stands for a private part the job's device mode lacks: the fax
// plug-in's, all zero, or the printer plug-in's defaults (the two names
// are for the property pages only).
ConstBytes DefaultPrivatePart() {
    static const std::array<std::uint8_t, kPrivateSize> part = [] {
        std::array<std::uint8_t, kPrivateSize> p{};
#if !(defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD)
        WriteDefaultPrivatePart(p, {}, {});
#endif
        return p;
    }();
    return part;
}

DWORD NupLayout(SHORT pageOrder, SHORT multipleUp) {
    if (pageOrder >= 0 && pageOrder <= 5) {
        return static_cast<DWORD>(pageOrder) + 1;
    }
    return multipleUp == 2 ? 1 : 3;
}

} // namespace

BOOL FillDevData(PDEV* pdev, ConstBytes callerDevmode) {
    SetPdevIds(pdev);
    pdev->pGDIImage = nullptr;
    pdev->imageBytes = 0;
    pdev->sentPageCount = 0;
    pdev->outputPageCount = 0;
    DEVDATA& dd = pdev->dd;
    DevmodeIntake in = TakeDevmode(callerDevmode, DefaultPrivatePart());
    PrinterDevmode& dm = in.dm;
    if (callerDevmode.empty()) {
        // No job device mode, and the printer's default cannot be asked for
        // here: one portrait A4 copy, which every build can draw.
        Bytes pb = dm.bytes();
        Set(pb, pub::dmOrientation, static_cast<std::int16_t>(DMORIENT_PORTRAIT));
        Set(pb, pub::dmPaperSize, static_cast<std::int16_t>(9));
        Set(pb, pub::dmScale, static_cast<std::int16_t>(100));
        Set(pb, pub::dmCopies, static_cast<std::int16_t>(1));
    }
    QV_TRACE(0, "  --> VaildateSetUIData  ");
    VaildateSetUIData(dm);
    QV_TRACE(0, "  <-- VaildateSetUIData  ");

    ConstBytes pb = dm.bytes();
    ConstBytes pv = dm.priv();

#if defined(ZERUV_FAX_BUILD) && ZERUV_FAX_BUILD
    DWORD dpi = Get(pb, pub::dmYResolution) == 300 ? 300 : 200;
    dd.xDpi = dd.yDpi = dpi;
    dd.printQuality = static_cast<SHORT>(dpi);
#else
    dd.xDpi = dd.yDpi = 600;
    dd.printQuality = Get(pb, pub::dmPrintQuality);
#endif

    SHORT multipleUp = Get(pv, priv::MultipleUp);
    dd.orientation = static_cast<DWORD>(static_cast<std::uint16_t>(Get(pb, pub::dmOrientation)));
    dd.poster = multipleUp == 22 ? 2 : 1;

    SHORT scale = Get(pb, pub::dmScale);
    dd.scale = (scale < 10 || scale > 400) ? 100 : scale;
    dd.zoom = (dd.poster >= 2 && dd.poster <= 4) ? dd.poster * 100.0 : Get(pv, priv::Zoom);
    dd.pagesPerSheet = multipleUp == 22 ? 1 : multipleUp;
    dd.nupLayout = NupLayout(Get(pv, priv::PageOrder), multipleUp);
    dd.pageBorder = Get(pv, priv::PageBorder) != 0 ? 1 : 0;

    CalcPaperSize(pdev, dm);

    dd.mediaType = Get(pb, pub::dmMediaType);
    dd.effects = (Get(pv, priv::Mirror) == 1 ? kEffectMirror : 0) +
                 (Get(pv, priv::Rotate180) == 1 ? kEffectRotate180 : 0) +
                 (Get(pv, priv::Negative) == 1 ? kEffectNegative : 0);
    SHORT thickness = Get(pv, priv::Thickness);
    if (thickness < 0 || thickness > 2) {
        dd.darkness = 1;
    } else {
        dd.darkness = Get(pv, priv::TonerSavingMode) == 1 ? 0 : static_cast<BYTE>(thickness * 2);
    }
    dd.feedOrient = Get(pv, priv::FeedOrient) == 2 ? 2 : 1;
    dd.copies = static_cast<WORD>(Get(pb, pub::dmCopies));
    dd.collate = Get(pb, pub::dmCollate) == 1 ? 1 : 0;
    dd.reverse = static_cast<DWORD>(static_cast<std::uint16_t>(Get(pv, priv::Opposite)));
    FillWatermark(dd.watermark, dm.watermark());
    dd.watermark.firstPageOnly = Get(pv, priv::FirstPageOnly) == 1 ? 1 : 0;

    const SHORT duplex = JobDuplex(pb, pv);
    dd.manualDuplex = duplex == 3 ? 1 : duplex == 2 ? 2 : 0;
    SHORT source = Get(pb, pub::dmDefaultSource);
    dd.sourceCode = source == 1 ? 2 : source == 4 ? 1 : 0;
    dd.bitmapFormat = kBitmapFormat8Bpp;

    dd.devmodeKept = in.taken;
    dd.devmode = in.taken ? dm : PrinterDevmode{};
    dd.docFlags = 0;
    return TRUE;
}
