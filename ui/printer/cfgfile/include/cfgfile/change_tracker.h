// Whether the tracked options of a UI context's working device mode changed
// since the last snapshot; decides PSM_CHANGED or PSM_UNCHANGED.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "devmode/devmode_layout.h"
#include "model/private_field_table.h"

namespace printprops {

// The name is held in the record, not pointed to: the table needs no
// relocation when the library loads.
struct TrackedOption {
    std::int32_t number;
    char name[24];
};

// The 22 options, in number order; option 12 is the whole watermark record.
extern const std::array<TrackedOption, 22> kTrackedOptions;

class CChangeTracker {
public:
    explicit CChangeTracker(const SettingsAccess& context);
    CChangeTracker(const CChangeTracker&) = delete;
    CChangeTracker& operator=(const CChangeTracker&) = delete;
    ~CChangeTracker() = default;

    // Records the options of `context` and where they live.
    void Snapshot(const SettingsAccess& context);
    bool IsChanged() const;

private:
    struct LiveField {
        devmode::ConstBytes part;
        devmode::I16Field field;
    };
    std::map<std::int32_t, std::uint16_t> snapshot_;
    std::map<std::int32_t, LiveField> live_;
    const SettingsAccess* context_ = nullptr;
    std::array<std::uint8_t, devmode::kWatermarkSize> watermark_{};
    devmode::ConstBytes liveWatermark_;
};

// Page numbers of the owner page: 0 none, 1 Basic, 2 Paper, 3 Layout, 4 Watermark.
struct ChangeWatch {
    std::int32_t ownerPage = 0;
    std::unique_ptr<CChangeTracker> tracker;
};

// 0: snapshot taken (no owner page); 1 / 2: asked from another page, changed /
// unchanged; 4 / 8: asked from the owner page, changed / unchanged.
int CheckSettingsChanged(ChangeWatch& watch, std::int32_t page, const SettingsAccess& context);

} // namespace printprops
