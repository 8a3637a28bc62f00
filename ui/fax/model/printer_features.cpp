// The printer features and their exchange with the device mode.
#include "printer_features.h"

#include <algorithm>

#include "devmode/printer_devmode.h"
#include "fax_devmode.h"
#include "fax_trace.h"
#include "platform/format.h"

namespace {

bool InList(std::size_t count, int index) { return index >= 0 && static_cast<std::size_t>(index) < count; }

} // namespace

BOOL CPaper::IsValidIndex(int index) const { return InList(value.GetCount(), index) ? TRUE : FALSE; }

// A linear scan; GetAt cannot return null here because i stays below GetCount.
int CPaper::FindPaper(int paperNum) const {
    for (int i = 0; i < static_cast<int>(value.GetCount()); ++i)
        if (static_cast<SHORT>(value.GetAt(i)->paperNum) == static_cast<SHORT>(paperNum))
            return i;
    return -1;
}

BOOL CResolution::IsValidIndex(int index) const { return InList(value.GetCount(), index) ? TRUE : FALSE; }

// An empty driver name is only logged, and the reader is still built with it. A non-null cfg_
// makes every later call return at once, even when the first call stopped for lack of a device
// mode and left the three features null.
void CPrinterFeatures::InitFeatures(const std::u16string& driverName) {
    if (driverName.empty())
        FAX_WARNING(kPrinterFeaturesSource, u"CPrinterFeatures::InitFeatures GetPrinterDriver failed");
    if (cfg_) {
        FAX_INFO(u"Features already created!");
        return;
    }
    cfg_ = std::make_unique<CPrinterFeaturesCfg>(driverName);
    if (!devmode_) {
        FAX_ERROR(kPrinterFeaturesSource, u"Init printer features, CfgFile or pDevmode is NULL");
        return;
    }
    // The lists are loaded before DevmodeToFeatures so that it can find the device mode's paper
    // and resolution; until then each current entry is 0.
    paper_ = std::make_unique<CPaper>();
    cfg_->LoadPaperList(paper_->value);
    orientation_ = std::make_unique<COrientation>();
    resolution_ = std::make_unique<CResolution>();
    cfg_->LoadResolutionList(resolution_->value);
    DevmodeToFeatures();
}

BOOL CPrinterFeatures::DevmodeToFeatures() {
    if (!devmode_)
        return FALSE;
    const DEVMODEW dm = devmode::ReadPublicDevmode(devmode_->Devmode());
    if (paper_) {
        int index = paper_->FindPaper(dm.dmPaperSize);
        // FindPaper's -1 fails IsValidIndex, so an unknown paper leaves current as it was.
        if (paper_->IsValidIndex(index))
            paper_->current = index;
    }
    if (orientation_)
        orientation_->current = dm.dmOrientation == DMORIENT_LANDSCAPE ? COrientation::kLandscape : COrientation::kPortrait;
    if (resolution_) {
        for (int i = 0; i < static_cast<int>(resolution_->value.GetCount()); ++i) {
            SIZE r = *resolution_->value.GetAt(i);
            // Both axes must match, with x compared against dmPrintQuality. A device mode of 200
            // by 100 picks an entry {200, 100} and never {200, 200}. The first match wins.
            if (static_cast<SHORT>(r.cx) == dm.dmPrintQuality && static_cast<SHORT>(r.cy) == dm.dmYResolution) {
                resolution_->current = i;
                break;
            }
        }
    }
    return TRUE;
}

BOOL CPrinterFeatures::FeaturesToDevmode() {
    if (!devmode_ || !paper_ || !resolution_ || !orientation_)
        return FALSE;
    const CPaperValue& papers = paper_->value;
    auto paperNum = papers.GetPaperNum(paper_->current);
    auto width = papers.GetPaperWidth(paper_->current);
    auto length = papers.GetPaperLength(paper_->current);
    auto resolution = resolution_->value.GetAt(resolution_->current);
    // Without a current paper or resolution there is nothing to write.
    if (!paperNum || !width || !length || !resolution)
        return FALSE;
    // Edits go to a copy, so the device mode changes only through ModifyDevmode and stays as it
    // was on every earlier return.
    std::array<std::uint8_t, kFaxDevmodeSize> copy{};
    std::copy_n(devmode_->Devmode().begin(), kFaxDevmodeSize, copy.begin());
    DEVMODEW dm = devmode::ReadPublicDevmode(copy);
    dm.dmPaperSize = static_cast<SHORT>(*paperNum);
    dm.dmPaperWidth = static_cast<SHORT>(*width);
    dm.dmPaperLength = static_cast<SHORT>(*length);
    // Clearing first leaves no characters of a longer previous form name after the new, shorter
    // one.
    std::fill(std::begin(dm.dmFormName), std::end(dm.dmFormName), 0);
    platform::CopyTruncated(FaxFormName(dm.dmPaperSize), dm.dmFormName, CCHFORMNAME);
    dm.dmOrientation = orientation_->current == COrientation::kLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm.dmPrintQuality = static_cast<SHORT>(resolution->cx);
    dm.dmYResolution = static_cast<SHORT>(resolution->cy);
    devmode::WritePublicDevmode(dm, copy);
    return devmode_->ModifyDevmode(copy);
}

// After this the getters return null, and InitFeatures can build everything again because cfg_ is
// empty.
void CPrinterFeatures::ReleaseFeatures() {
    orientation_.reset();
    resolution_.reset();
    paper_.reset();
    cfg_.reset();
}
