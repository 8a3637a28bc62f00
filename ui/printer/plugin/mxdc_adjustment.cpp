// MxdcGetPDEVAdjustment: the imageable area, image compression and
// resolution the XPS document writer should use for this printer's jobs.
#include <string_view>

#include "devmode/devmode_layout.h"
#include "model/locale_helpers.h"
#include "model/paper_table.h"
#include "platform/bytes.h"
#include "platform/text.h"
#include "plugin/caller_devmode.h"
#include "plugin/export_guard.h"
#include "plugin/printprops_exports.h"

using namespace devmode;

namespace {

constexpr LONG kMarginMicrometres = 4000;
constexpr LONG kMarginTenths = 40;
constexpr LONG kDefaultDpi = 600;

bool NameIs(const PrintNamedProperty& p, std::u16string_view name) {
    return p.propertyName != nullptr && std::u16string_view(p.propertyName, platform::WideLength(p.propertyName)) == name;
}

// Width and height in pixels at 600 dpi of the job's paper.
PaperRecord JobPaper(ConstBytes dm) {
    const int id = Get(dm, pub::dmPaperSize);
    const bool ownPrivatePart = static_cast<WORD>(Get(dm, pub::dmDriverExtra)) == kPrivateSize;
    PaperRecord paper{};
    if (IsTablePaper(id) || (cpaper::IsCustomPaperId(id) && ownPrivatePart)) {
        GetPaperDimensions(dm.subspan(static_cast<WORD>(Get(dm, pub::dmSize))), id, paper);
        return paper;
    }
    return IsMetricLocale() ? PaperRecord{4960, 7015, 0, 0, 0, 0} : PaperRecord{5100, 6600, 0, 0, 0, 0};
}

// Visits one property; false stops the visit.
bool Visit(PrintNamedProperty& p, ConstBytes dm, HRESULT& result) {
    if (NameIs(p, u"MxdcImageableArea")) {
        auto& blob = p.propertyValue.value.propertyBlob;
        if (p.propertyValue.ePropertyType != kPropertyTypeBuffer || blob.cbBuf != 16 || blob.pBuf == nullptr ||
            dm.empty()) {
            return false;
        }
        PaperRecord paper = JobPaper(dm);
        std::span<std::uint8_t> rect(static_cast<std::uint8_t*>(blob.pBuf), 16);
        platform::PutU32LE(rect, 0, kMarginMicrometres);
        platform::PutU32LE(rect, 4, kMarginMicrometres);
        platform::PutU32LE(rect, 8, static_cast<std::uint32_t>((PixelsToTenthsMm(paper.width) - kMarginTenths) * 100));
        platform::PutU32LE(rect, 12, static_cast<std::uint32_t>((PixelsToTenthsMm(paper.height) - kMarginTenths) * 100));
        result = S_OK;
    } else if (NameIs(p, u"MxdcImageCompressionType")) {
        if (p.propertyValue.ePropertyType != kPropertyTypeInt32) {
            return false;
        }
        p.propertyValue.value.propertyInt32 = 0;
        result = S_OK;
    } else if (NameIs(p, u"MxdcDotsPerInch")) {
        if (p.propertyValue.ePropertyType != kPropertyTypeInt32) {
            return false;
        }
        if (Get(dm, pub::dmPrintQuality) <= 0) {
            p.propertyValue.value.propertyInt32 = kDefaultDpi;
            result = S_OK;
        }
    }
    return true;
}

HRESULT Adjust(PDEVMODEW devmode, PrintPropertiesCollection* properties) {
    HRESULT result = E_NOTIMPL;
    if (properties == nullptr || properties->propertiesCollection == nullptr || properties->numberOfProperties == 0) {
        return result;
    }
    ConstBytes dm = CallerDevmode(devmode);
    for (ULONG i = 0; i < properties->numberOfProperties; ++i) {
        if (!Visit(properties->propertiesCollection[i], dm, result)) {
            break;
        }
    }
    return result;
}

} // namespace

HRESULT MxdcGetPDEVAdjustment(HANDLE, DWORD, PDEVMODEW pDevMode, DWORD, PVOID, DWORD,
                              PrintPropertiesCollection* pProperties) {
    return GuardExport<HRESULT>(E_NOTIMPL, [&] { return Adjust(pDevMode, pProperties); });
}
