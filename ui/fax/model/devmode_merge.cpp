// Bringing the device mode up to date: the printer's settings, a caller's
// device mode, and the device-mode service behind the plug-in's exports.
#include <algorithm>

#include "devmode/devmode_layout.h"
#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "fax_trace.h"
#include "faxcomn/os_interface.h"
#include "platform/format.h"
#include "printer_features.h"

namespace {

// A field is taken from the caller only when both records mark it in dmFields.
bool Offered(const DEVMODEW& in, const DEVMODEW& out, DWORD bit) {
    return (in.dmFields & bit) != 0 && (out.dmFields & bit) != 0;
}

} // namespace

void CDevmode::InitDevmode(HANDLE printer) {
    // Without the printer's information, the held record is left as it was.
    auto info = GetPrinterInfo2(printer);
    if (!info) {
        FAX_ERROR(kDevmodeSource, u"InitDevmode with error hPrinter: 0x%X",
                  static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer)));
        return;
    }
    // The defaults are written first, so a missing or rejected printer record still leaves a
    // complete device mode.
    if (!GetDefDevmode(Devmode()))
        FAX_WARNING(kDevmodeSource, u"GetDefDevmode falied!");
    CPrinterFeatures features(this);
    features.InitFeatures(driverName_);
    // When the printer has no stored device mode, the defaults stand.
    if (info->pDevMode != nullptr) {
        FAX_INFO(u"Merage devmode with system data:");
        if (!MergeDevmode(&features, info->pDevMode, Devmode()))
            FAX_WARNING(kDevmodeSource, u"Merge devmode with printer %s  failed!", info->pPrinterName);
    }
}

LONG CDevmode::DevmodeOperation(DOCUMENTPROPERTYHEADER& header) {
    // A zero mode or a null output is a size query: the caller learns the 5,064-byte size from
    // both cbOut and the result.
    if (header.fMode == 0 || header.pdmOut == nullptr) {
        header.cbOut = kFaxDevmodeSize;
        return kFaxDevmodeSize;
    }
    CPrinterFeatures features(this);
    features.InitFeatures(driverName_);
    // The record is rebuilt from defaults and printer settings on every call. A caller's input is
    // therefore merged onto those, not onto what earlier calls left.
    InitDevmode(header.hPrinter);
    LONG result = IDOK;
    if ((header.fMode & DM_IN_BUFFER) != 0 && header.pdmIn != nullptr) {
        FAX_INFO(u"DevmodeOperation: Use inputDM to modify Devmode: ");
        if (!MergeDevmode(&features, header.pdmIn, Devmode())) {
            FAX_WARNING(kDevmodeSource, u"DevmodeOperation: ModifyDevmode failed!");
            // A failed merge still lets the output be copied below, but the result becomes -1.
            result = -1;
        }
    }
    if ((header.fMode & (DM_UPDATE | DM_COPY)) != 0 && header.pdmOut != nullptr) {
        FAX_INFO(u"DevmodeOperation: Convert current devmode to Output: ");
        // Another output size copies nothing and is no failure.
        if (header.cbOut == kFaxDevmodeSize && !ConvertDevmodeOut(header.pdmOut)) {
            FAX_WARNING(kDevmodeSource, u"DevmodeOperation: Convert Devmode Out failed! dph.cbOut:%d", header.cbOut);
            result = -1;
        }
    }
    // Every path that created the features reaches this release, because the one early return
    // comes before they exist.
    features.ReleaseFeatures();
    return result;
}

BOOL CDevmode::MergeDevmode(CPrinterFeatures* features, const DEVMODEW* in, devmode::Bytes out) {
    if (in == nullptr || out.size() < kFaxDevmodeSize) {
        FAX_WARNING(kDevmodeSource, u"MergeDevmode pdm_out or pdm_in is NULL");
        return FALSE;
    }
    // The size check rewrites sizes: it works on a copy, the caller's record stays as it is.
    std::array<std::uint8_t, kFaxDevmodeSize> input{};
    devmode::ConstBytes caller = CallerFaxDevmode(in);
    // A shorter caller record leaves the rest of the copy zero. For example, dmSize 220 with
    // dmDriverExtra 0 copies 220 bytes.
    std::copy_n(caller.begin(), std::min(caller.size(), input.size()), input.begin());
    if (!CheckDevmodeSize(input)) {
        FAX_WARNING(kDevmodeSource, u"MergeDevmode.CheckDevmodeSize(lpdm_in) failed!");
        return FALSE;
    }
    // Read after the size check, so dmSize here is 220 in both accepted cases.
    DEVMODEW inPub = devmode::ReadPublicDevmode(input);
    FAX_INFO(u"==begin to copy public data %d == %d", inPub.dmSize, static_cast<int>(kFaxPublicSize));
    CopyPublicData(features, input, out);
    // The fax private part stays zero whatever the caller's holds: another
    // driver's private settings (N-up, watermarks) must not reach the fax driver.
    FAX_INFO(u"==Not copy private data %d == %d, spcVer: %d == %d", inPub.dmDriverExtra,
             static_cast<int>(kFaxPrivateSize), inPub.dmSpecVersion, static_cast<int>(kFaxSpecVersion));
    // The private part is cleared after the public copy, so no private byte of the caller's
    // survives.
    std::fill(out.begin() + kFaxPublicSize, out.begin() + kFaxDevmodeSize, 0);
    // Our record takes the caller's spec version and its checked dmSize, which is 220.
    // dmDriverExtra is left as it was before the merge.
    devmode::Set(out, devmode::pub::dmSpecVersion, static_cast<std::int16_t>(inPub.dmSpecVersion));
    devmode::Set(out, devmode::pub::dmSize, static_cast<std::int16_t>(inPub.dmSize));
    // Out-of-range values that the merge brought in are replaced by the defaults' values.
    ValidDevmode(out);
    DEVMODEW merged = devmode::ReadPublicDevmode(out);
    FAX_INFO(u"merge ok--");
    FAX_INFO(u"spec:0x%x, driverVer:0x%x, dmSize:%d, drvExtra:%d", merged.dmSpecVersion, merged.dmDriverVersion,
             merged.dmSize, merged.dmDriverExtra);
    return TRUE;
}

BOOL CDevmode::CheckDevmodeSize(devmode::Bytes dm) {
    if (dm.size() < devmode::pub::kHeaderSize) {
        FAX_WARNING(kDevmodeSource, u"CheckDevmodeVersion get NULL pointer!\n");
        return FALSE;
    }
    // Read as unsigned, like DevmodeExtent, so a negative field shows as a large count in the
    // warning below.
    auto size = static_cast<WORD>(devmode::Get(dm, devmode::pub::dmSize));
    auto extra = static_cast<WORD>(devmode::Get(dm, devmode::pub::dmDriverExtra));
    // Any split that totals 5,064 is accepted and rewritten to 220 + 4,844. For example, 200 +
    // 4,864 becomes 220 + 4,844.
    if (DevmodeExtent(dm) == kFaxDevmodeSize) {
        devmode::Set(dm, devmode::pub::dmSize, static_cast<std::int16_t>(kFaxPublicSize));
        devmode::Set(dm, devmode::pub::dmDriverExtra, static_cast<std::int16_t>(kFaxPrivateSize));
        return TRUE;
    }
    // A public size of 220 passes with any private size, and dmDriverExtra is left unchanged.
    if (size == kFaxPublicSize)
        return TRUE;
    FAX_WARNING(kDevmodeSource, u"dmSize_in %d, dmDriverExtra %d", size, extra);
    return FALSE;
}

void CDevmode::CopyPublicData(CPrinterFeatures* features, devmode::ConstBytes in, devmode::Bytes out) const {
    DEVMODEW i = devmode::ReadPublicDevmode(in);
    DEVMODEW o = devmode::ReadPublicDevmode(out);
    // A caller record with no device name is taken as empty, and nothing is copied.
    if (i.dmDeviceName[0] == 0)
        return;
    // Orientation is taken only when it is portrait or landscape. Any other value keeps ours.
    if (Offered(i, o, DM_ORIENTATION) &&
        (i.dmOrientation == DMORIENT_PORTRAIT || i.dmOrientation == DMORIENT_LANDSCAPE)) {
        FAX_INFO(u"Orientation %d -> %d", o.dmOrientation, i.dmOrientation);
        o.dmOrientation = i.dmOrientation;
    }
    if (Offered(i, o, DM_COPIES)) {
        FAX_INFO(u"dmCopies %d -> %d", o.dmCopies, i.dmCopies);
        o.dmCopies = i.dmCopies;
    }
    if (Offered(i, o, DM_PRINTQUALITY)) {
        FAX_INFO(u"dmPrintQuality %d to %d", o.dmPrintQuality, i.dmPrintQuality);
        o.dmPrintQuality = i.dmPrintQuality;
    }
    if (Offered(i, o, DM_YRESOLUTION)) {
        FAX_INFO(u"dmYResolution %d -> %d", o.dmYResolution, i.dmYResolution);
        o.dmYResolution = i.dmYResolution;
    }
    // The paper fields are copied whether or not the caller marks them in dmFields.
    o.dmPaperSize = i.dmPaperSize;
    o.dmPaperWidth = i.dmPaperWidth;
    o.dmPaperLength = i.dmPaperLength;
    // Papers 119..255 are replaced by the locale's default paper.
    if (o.dmPaperSize >= 119 && o.dmPaperSize <= 255) {
        FAX_INFO(u"dmPaperWidth=%d  dmPaperLength=%d\n", o.dmPaperWidth, o.dmPaperLength);
        o.dmPaperSize = GetDefPaperSize();
    }
    o.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
    // Papers other than user-defined get their dimensions from the feature list, overriding the
    // caller's. A user-defined paper keeps the caller's dimensions only when both are non-zero.
    if (o.dmPaperSize != DMPAPER_USER) {
        GetDimensions(features, o.dmPaperSize, o.dmPaperWidth, o.dmPaperLength);
    } else if (o.dmPaperWidth == 0 || o.dmPaperLength == 0) {
        o.dmPaperSize = GetDefPaperSize();
        GetDimensions(features, o.dmPaperSize, o.dmPaperWidth, o.dmPaperLength);
    }
    // DM_FORMNAME stays set: the name must follow the paper.
    std::fill(std::begin(o.dmFormName), std::end(o.dmFormName), 0);
    platform::CopyTruncated(FaxFormName(o.dmPaperSize), o.dmFormName, CCHFORMNAME);
    // A default source below 1 is ignored.
    if (Offered(i, o, DM_DEFAULTSOURCE) && i.dmDefaultSource >= 1)
        o.dmDefaultSource = i.dmDefaultSource;
    if (Offered(i, o, DM_COLLATE)) {
        FAX_INFO(u"dmCollate %d -> %d", o.dmCollate, i.dmCollate);
        o.dmCollate = i.dmCollate;
    }
    // Only the public part is written back, and the private bytes of `out` are untouched here.
    devmode::WritePublicDevmode(o, out);
}
