#include "cfgfile/change_tracker.h"

#include <algorithm>

namespace printprops {
namespace {

using namespace devmode;

constexpr std::int32_t kWatermarkOption = 12;

struct FieldPlace {
    bool isPublic;
    I16Field field;
};

// Where each 16-bit option lives, by option number (12 has no field).
// dmMediaType counts by its low 16 bits, which come first.
constexpr FieldPlace kPlaces[22] = {
    {false, priv::Zoom},          {true, pub::dmPaperSize},       {true, pub::dmPaperWidth},
    {true, pub::dmPaperLength},   {true, pub::dmDuplex},          {true, pub::dmCopies},
    {true, pub::dmCollate},       {false, priv::Opposite},        {true, pub::dmPrintQuality},
    {true, I16Field{pub::dmMediaType.offset}}, {false, priv::SourceTray}, {false, priv::FeedOrient},
    {false, I16Field{0}},         {false, priv::MultipleUp},      {false, priv::PageBorder},
    {false, priv::PageOrder},     {true, pub::dmOrientation},     {false, priv::Negative},
    {false, priv::TonerSavingMode}, {false, priv::Rotate180},     {false, priv::Mirror},
    {false, priv::Thickness},
};

std::uint16_t Read16(ConstBytes part, I16Field field) { return static_cast<std::uint16_t>(Get(part, field)); }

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

CChangeTracker::CChangeTracker(const SettingsAccess& context) { Snapshot(context); }

void CChangeTracker::Snapshot(const SettingsAccess& context) {
    context_ = &context;
    snapshot_.clear();
    live_.clear();
    for (const auto& option : kTrackedOptions) {
        if (option.number == kWatermarkOption)
            continue;
        const FieldPlace& place = kPlaces[option.number];
        LiveField live{place.isPublic ? context.publicPart : context.privatePart, place.field};
        live_[option.number] = live;
        snapshot_[option.number] = Read16(live.part, live.field);
    }
    // A private part too short for the record reads as an empty one.
    liveWatermark_ = Get(ConstBytes(context.privatePart), priv::WatermarkData);
    watermark_.fill(0);
    std::copy(liveWatermark_.begin(), liveWatermark_.end(), watermark_.begin());
}

bool CChangeTracker::IsChanged() const {
    for (const auto& option : kTrackedOptions) {
        if (option.number == kWatermarkOption) {
            if (!std::equal(liveWatermark_.begin(), liveWatermark_.end(), watermark_.begin()))
                return true;
            continue;
        }
        const LiveField& live = live_.at(option.number);
        if (snapshot_.at(option.number) != Read16(live.part, live.field))
            return true;
    }
    return false;
}

int CheckSettingsChanged(ChangeWatch& watch, std::int32_t page, const SettingsAccess& context) {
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
