#include "cfgfile/change_tracker.h"

#include <algorithm>

#include "platform/bytes.h"
#include "tracked_fields.h"

namespace printprops {
namespace {

constexpr std::int32_t kWatermarkOption = 12;

enum class Part { Public, Private };

struct FieldPlace {
    Part part;
    std::size_t offset;
};

// Where each 16-bit option lives, by option number (12 has no entry).
constexpr FieldPlace kPlaces[22] = {
    {Part::Private, tracked::kZoom},        {Part::Public, tracked::kPaperSize},
    {Part::Public, tracked::kPaperWidth},   {Part::Public, tracked::kPaperLength},
    {Part::Public, tracked::kDuplex},       {Part::Public, tracked::kCopies},
    {Part::Public, tracked::kCollate},      {Part::Private, tracked::kOpposite},
    {Part::Public, tracked::kPrintQuality}, {Part::Public, tracked::kMediaType},
    {Part::Private, tracked::kSourceTray},  {Part::Private, tracked::kFeedOrient},
    {Part::Private, 0},                     {Part::Private, tracked::kMultipleUp},
    {Part::Private, tracked::kPageBorder},  {Part::Private, tracked::kPageOrder},
    {Part::Public, tracked::kOrientation},  {Part::Private, tracked::kNegative},
    {Part::Private, tracked::kTonerSavingMode}, {Part::Private, tracked::kRotate180},
    {Part::Private, tracked::kMirror},      {Part::Private, tracked::kThickness},
};

std::uint16_t Read16(const BYTE* field) { return platform::GetU16LE({field, 2}, 0); }

} // namespace

const std::array<TrackedOption, 22> kTrackedOptions = {{
    {0, "option_scale"},       {1, "option_papersize"},  {2, "option_paperwidth"},
    {3, "option_paperheight"}, {4, "option_duplex"},     {5, "option_copies"},
    {6, "option_collect"},     {7, "option_Opposite"},   {8, "option_resolution"},
    {9, "option_papermidea"},  {10, "option_source"},    {11, "option_feedOrient"},
    {12, "option_watermark"},  {13, "option_nup"},       {14, "option_border"},
    {15, "option_order"},      {16, "option_ImgOrient"}, {17, "option_negative"},
    {18, "option_tonerSaving"}, {19, "option_rotate180"}, {20, "option_mirror"},
    {21, "option_Thickness"},
}};

CChangeTracker::CChangeTracker(const DevmodeParts& context) { Snapshot(context); }

void CChangeTracker::Snapshot(const DevmodeParts& context) {
    context_ = context;
    snapshot_.clear();
    live_.clear();
    for (const auto& option : kTrackedOptions) {
        if (option.number == kWatermarkOption)
            continue;
        const FieldPlace& place = kPlaces[option.number];
        const BYTE* field = (place.part == Part::Public ? context.publicPart : context.privatePart) + place.offset;
        live_[option.number] = field;
        snapshot_[option.number] = Read16(field);
    }
    liveWatermark_ = context.privatePart + tracked::kWatermarkData;
    std::copy_n(liveWatermark_, kWatermarkDataSize, watermark_.begin());
}

bool CChangeTracker::IsChanged() const {
    for (const auto& option : kTrackedOptions) {
        if (option.number == kWatermarkOption) {
            if (!std::equal(watermark_.begin(), watermark_.end(), liveWatermark_))
                return true;
        } else if (snapshot_.at(option.number) != Read16(live_.at(option.number))) {
            return true;
        }
    }
    return false;
}

int CheckSettingsChanged(ChangeWatch& watch, std::int32_t page, const DevmodeParts& context) {
    // An owner page without a tracker has nothing to compare with: take the snapshot now.
    if (watch.ownerPage == 0 || !watch.tracker) {
        if (watch.tracker)
            watch.tracker->Snapshot(context);
        else
            watch.tracker = std::make_unique<CChangeTracker>(context);
        return 0;
    }
    bool changed = watch.tracker->IsChanged();
    if (watch.ownerPage == page)
        return changed ? 4 : 8;
    return changed ? 1 : 2;
}

} // namespace printprops
