// Validating, replacing and copying out the device mode.
#include <algorithm>

#include "devmode/devmode_layout.h"
#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "fax_trace.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

bool IsOneOf(SHORT value, std::initializer_list<SHORT> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// The destination is zeroed first. The copy stops at the source's terminator or at the capacity,
// whichever comes first, so an unterminated source is cut at the capacity.
void CopyText(const WCHAR* from, WCHAR* to, std::size_t capacity) {
    std::fill_n(to, capacity, 0);
    platform::CopyTruncated(std::u16string_view(from, platform::WideLength(from, capacity)), to, capacity);
}

} // namespace

// The defaults are rebuilt on every call, which reads the configuration file unless a
// CfgParseScope shares one parse.
BOOL CDevmode::ValidDevmode(devmode::Bytes dm) const {
    if (dm.size() < kFaxPublicSize) {
        FAX_ERROR(kDevmodeSource, u"ValidDevmode error pointer!");
        return FALSE;
    }
    std::array<std::uint8_t, kFaxDevmodeSize> defaults{};
    if (!GetDefDevmode(defaults)) {
        FAX_WARNING(kDevmodeSource, u"GetDefDevmode failed!");
        return FALSE;
    }
    DEVMODEW d = devmode::ReadPublicDevmode(dm);
    const DEVMODEW def = devmode::ReadPublicDevmode(defaults);
    // An empty device name takes the default's name, the driver name.
    if (d.dmDeviceName[0] == 0) {
        FAX_WARNING(kDevmodeSource, u"valid dmDevice %s -> %s", d.dmDeviceName, def.dmDeviceName);
        CopyText(def.dmDeviceName, d.dmDeviceName, CCHDEVICENAME);
    }
    if (d.dmFields == 0) {
        FAX_WARNING(kDevmodeSource, u"valid dmFields %d -> %d", d.dmFields, def.dmFields);
        d.dmFields = def.dmFields;
    }
    // Only 200 and 300 dpi pass as print quality, and only 100, 200, 300 or 400 as Y resolution.
    if (!IsOneOf(d.dmPrintQuality, {200, 300})) {
        FAX_WARNING(kDevmodeSource, u"valid dmPrintQuality %d -> %d", d.dmPrintQuality, def.dmPrintQuality);
        d.dmPrintQuality = def.dmPrintQuality;
    }
    if (!IsOneOf(d.dmYResolution, {100, 200, 300, 400})) {
        FAX_WARNING(kDevmodeSource, u"valid dmYResolution %d -> %d", d.dmYResolution, def.dmYResolution);
        d.dmYResolution = def.dmYResolution;
    }
    // Paper, dimensions and form name are replaced together, so they keep describing the same
    // paper.
    if (d.dmPaperSize < 1 || d.dmPaperSize > 118) {
        FAX_WARNING(kDevmodeSource, u"valid dmPaperSize %d -> %d", d.dmPaperSize, def.dmPaperSize);
        d.dmPaperSize = def.dmPaperSize;
        d.dmPaperWidth = def.dmPaperWidth;
        d.dmPaperLength = def.dmPaperLength;
        CopyText(def.dmFormName, d.dmFormName, CCHFORMNAME);
    }
    if (d.dmOrientation != DMORIENT_PORTRAIT && d.dmOrientation != DMORIENT_LANDSCAPE) {
        FAX_WARNING(kDevmodeSource, u"valid dmOrientation %d -> %d", d.dmOrientation, def.dmOrientation);
        d.dmOrientation = def.dmOrientation;
    }
    // Copies outside 1..999 become the default's 1.
    if (d.dmCopies < 1 || d.dmCopies > 999) {
        FAX_WARNING(kDevmodeSource, u"valid dmCopies %d -> %d", d.dmCopies, def.dmCopies);
        d.dmCopies = def.dmCopies;
    }
    // Only the public part is written back, so the private bytes of `dm` stay as they were.
    devmode::WritePublicDevmode(d, dm);
    return TRUE;
}

BOOL CDevmode::ConvertDevmodeOut(DEVMODEW* out) const {
    if (out == nullptr) {
        FAX_WARNING(kDevmodeSource, u"ConvertDevmodeOut: output pointer is null\n");
        return FALSE;
    }
    // The output is assumed to hold the full 5,064 bytes.
    devmode::Bytes target(reinterpret_cast<std::uint8_t*>(out), kFaxDevmodeSize);
    std::size_t extent = DevmodeExtent(Devmode());
    // A record claiming more than 5,064 bytes gives a zeroed output and a failure. A smaller
    // extent leaves the output's bytes past it untouched.
    if (extent > kFaxDevmodeSize) {
        std::fill(target.begin(), target.end(), 0);
        FAX_WARNING(kDevmodeSource, u"copy public devmode failed!");
        return FALSE;
    }
    std::copy_n(devmode_.begin(), extent, target.begin());
    DEVMODEW o = devmode::ReadPublicDevmode(target);
    FAX_INFO(u"ConverDmOut with:\n dmSize:%d, dmDriverExtra:%d, dmSpecVer:%d, \t\t\tdmDriverVer:%d Papers:%d, res:%d, "
             u"orient:%d, w:%d, h:%d\n",
             o.dmSize, o.dmDriverExtra, o.dmSpecVersion, o.dmDriverVersion, o.dmPaperSize, o.dmYResolution,
             o.dmOrientation, o.dmPaperWidth, o.dmPaperLength);
    return TRUE;
}

BOOL CDevmode::ModifyDevmode(devmode::ConstBytes dm) {
    // Passing our own buffer returns TRUE with no copy and no validation.
    if (dm.data() == devmode_.data()) {
        FAX_WARNING(kDevmodeSource, u"ModifyDevmode use same devmode");
        return TRUE;
    }
    // The copy is bounded three ways: the record's own extent, the span's length and our 5,064
    // bytes.
    std::copy_n(dm.begin(), std::min({DevmodeExtent(dm), dm.size(), kFaxDevmodeSize}), devmode_.begin());
    // Only the public part is taken: the fax private part stays zero.
    std::fill(devmode_.begin() + kFaxPublicSize, devmode_.end(), 0);
    // Out-of-range values are replaced by the defaults, and the result is ignored because our
    // buffer always meets ValidDevmode's size.
    ValidDevmode(Devmode());
    return TRUE;
}
