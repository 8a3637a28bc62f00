// The default fax device mode, the default paper and paper dimensions.
#include <algorithm>

#include "devmode/devmode_layout.h"
#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "fax_tables.h"
#include "fax_trace.h"
#include "faxcomn/os_interface.h"
#include "platform/format.h"
#include "platform/machine_settings.h"
#include "printer_features.h"

namespace {

// Windows' form names of the fax papers, by fax paper index.
constexpr std::u16string_view kFormNames[faxtables::kPaperCount] = {u"A4", u"Letter", u"Legal"};

// Dimensions are in tenths of a millimetre: A4 is 210 x 297 mm, Letter 215.9 x 279.4 mm.
struct PaperSize {
    SHORT paper;
    SHORT width;
    SHORT length;
};
constexpr PaperSize kMetricPaper{DMPAPER_A4, 2100, 2970};
constexpr PaperSize kLetterPaper{DMPAPER_LETTER, 2159, 2794};

PaperSize LocalePaper() { return UserCountryIsMetric() ? kMetricPaper : kLetterPaper; }

} // namespace

std::u16string_view FaxFormName(int paperNum) {
    int index = faxtables::FaxPaperIndex(static_cast<std::int16_t>(paperNum));
    // The round-trip check rejects numbers that do not fit in 16 bits. For example, 65537 would
    // truncate to 1 and otherwise alias paper 1.
    return index < 0 || paperNum != static_cast<std::int16_t>(paperNum) ? std::u16string_view() : kFormNames[index];
}

bool UserCountryIsMetric() {
    return IsMetricLocale(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0)) != FALSE;
}

std::size_t DevmodeExtent(devmode::ConstBytes dm) {
    // Both fields are read as unsigned 16-bit values and summed in size_t, so the sum cannot
    // overflow. The fax record gives 220 + 4844 = 5064.
    return static_cast<WORD>(devmode::Get(dm, devmode::pub::dmSize)) +
           std::size_t{static_cast<WORD>(devmode::Get(dm, devmode::pub::dmDriverExtra))};
}

devmode::ConstBytes CallerFaxDevmode(const DEVMODEW* dm) {
    if (dm == nullptr)
        return {};
    // Only the header is read first, to learn the extent. The span then covers the caller's dmSize
    // + dmDriverExtra, but never less than the header, so the caller must own that many bytes.
    devmode::ConstBytes header(reinterpret_cast<const std::uint8_t*>(dm), devmode::pub::kHeaderSize);
    return devmode::ConstBytes(header.data(), std::max(DevmodeExtent(header), header.size()));
}

BOOL CDevmode::GetDefDevmode(devmode::Bytes out) const {
    // The buffer must hold the whole 5,064 bytes, because the fill below zeroes all of them.
    if (driverName_.empty() || out.size() < kFaxDevmodeSize)
        return FALSE;
    CDevmodeCfg cfg(driverName_);
    SIZE resolution = cfg.GetDefResolution();
    PaperSize paper = LocalePaper();

    DEVMODEW dm{};
    platform::CopyTruncated(driverName_, dm.dmDeviceName, CCHDEVICENAME);
    dm.dmSpecVersion = kFaxSpecVersion;
    dm.dmDriverVersion = kFaxDriverVersion;
    dm.dmSize = kFaxPublicSize;
    dm.dmDriverExtra = kFaxPrivateSize;
    dm.dmFields = kFaxDefaultFields;
    dm.dmOrientation = cfg.GetDefOrientation();
    dm.dmPaperSize = paper.paper;
    dm.dmPaperLength = paper.length;
    dm.dmPaperWidth = paper.width;
    // The configured resolution's width becomes the print quality and its height the Y resolution,
    // 200 x 200 when none is configured.
    dm.dmPrintQuality = static_cast<SHORT>(resolution.cx);
    dm.dmYResolution = static_cast<SHORT>(resolution.cy);
    dm.dmCopies = 1;
    dm.dmColor = DMCOLOR_MONOCHROME;
    platform::CopyTruncated(FaxFormName(paper.paper), dm.dmFormName, CCHFORMNAME);
    // The whole buffer is zeroed first, because only public fields are written below, so the
    // private part stays zero.
    std::fill_n(out.begin(), kFaxDevmodeSize, 0);
    devmode::WritePublicDevmode(dm, out);
    return TRUE;
}

// The default device mode's paper depends on the user's country alone, so it
// is had without building the whole record.
SHORT CDevmode::GetDefPaperSize() const {
    // The warning does not stop it: the locale's paper is still returned.
    if (driverName_.empty())
        FAX_WARNING(kDevmodeSource, u"GetDefDevmode failed!");
    return LocalePaper().paper;
}

void CDevmode::GetDimensions(CPrinterFeatures* features, int paperNum, SHORT& width, SHORT& length) const {
    CPaperValue papers;
    // With no features or no paper feature, the list stays empty, and the lookup below finds
    // nothing.
    if (features != nullptr && features->GetPaper() != nullptr)
        papers.CopyFrom(features->GetPaper()->value);
    // Paper numbers are compared by their low 16 bits, so a stored 65537 matches a wanted 1.
    auto low16 = [](LONG v) { return static_cast<std::uint16_t>(v); };
    auto findPaper = [&](int wanted) -> const CPaperInfo* {
        for (int i = 0; i < static_cast<int>(papers.GetCount()); ++i)
            if (low16(papers.GetAt(i)->paperNum) == low16(wanted))
                return papers.GetAt(i);
        return nullptr;
    };
    const CPaperInfo* found = nullptr;
    // Only standard papers 1..117 and driver papers from 257 up are looked up. Any other number,
    // such as 0 or 200, goes straight to the default paper.
    if ((paperNum >= 1 && paperNum <= 117) || paperNum >= 257)
        found = findPaper(paperNum);
    if (found == nullptr)
        found = findPaper(GetDefPaperSize());
    if (found != nullptr) {
        // The list holds millimetres, and the device mode wants tenths of a millimetre.
        width = static_cast<SHORT>(TenthsOfMm(found->widthMM));
        length = static_cast<SHORT>(TenthsOfMm(found->heightMM));
    } else {
        // When even the default paper is not listed, the locale's fixed dimensions are used.
        PaperSize paper = LocalePaper();
        width = paper.width;
        length = paper.length;
    }
    FAX_INFO(u"CDevmode::GetDimensions: dm_paper=%d  width=%d length=%d", paperNum, width, length);
}
