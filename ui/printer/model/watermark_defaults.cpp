#include "model/watermark_defaults.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>

#include "devmode/devmode_rules.h"
#include "model/res_string.h"
#include "resources/printprops_ids.h"

using namespace devmode;

namespace {

constexpr UINT kNoWatermarkNameId = IDS_NO_WATERMARK;

// The built-in names and texts given in the language: "<New>", and the two
// text watermarks a new store is seeded with.
struct LocalName {
    std::u16string_view builtIn;
    UINT id;
};
constexpr LocalName kLocalNames[] = {
    {u"<New>", IDS_NEW_ENTRY},
    {u"Confidential", IDS_WM_CONFIDENTIAL},
    {u"Watermark", IDS_WM_WATERMARK},
};
constexpr std::size_t kLocalNameChars = 31;
constexpr int kNameBufferChars = 64;

// Texts are held in the row, not pointed to: the table needs no relocation
// when the library loads.
struct BuiltIn {
    std::int16_t id, kind;
    char16_t name[32], text[32], font[32];
    std::int16_t size, blend, angle, scale, fontChanged, x, y;
};

// Rows 1 to 4 (row 0 is the shared no-watermark record). Every field not
// given is 0; all rows sit in the centre cell with darkness 1.
constexpr BuiltIn kRows[] = {
    {1, wm::kKindText, u"Confidential", u"Confidential", u"Arial", 114, 1, 45, 0, 1, 50, 50},
    {2, wm::kKindText, u"Watermark", u"Watermark", u"Arial", 114, 1, 45, 0, 1, 50, 50},
    {3, wm::kKindText, u"<New>", u"<New>", u"Times New Roman", 72, 1, 0, 0, 1, 50, 50},
    {3, wm::kKindBitmap, u"<New>", u"", u"", 72, 1, 0, 100, 1, 0, 0},
};

WatermarkRecord BuildRow(std::size_t row) {
    WatermarkRecord rec{};
    if (row == 0) {
        WriteDefaultWatermark(rec, kNoWatermarkName);
        return rec;
    }
    const BuiltIn& b = kRows[row - 1];
    Set(rec, wm::Id, b.id);
    Set(rec, wm::Kind, b.kind);
    Set(rec, wm::Name, b.name);
    Set(rec, wm::Text, b.text);
    Set(rec, wm::FontFace, b.font);
    Set(rec, wm::FontSize, b.size);
    Set(rec, wm::Blend, b.blend);
    Set(rec, wm::Angle, b.angle);
    Set(rec, wm::BitmapScale, b.scale);
    Set(rec, wm::Position, wm::kPositionCentre);
    Set(rec, wm::FontChanged, b.fontChanged);
    Set(rec, wm::XPercent, b.x);
    Set(rec, wm::YPercent, b.y);
    Set(rec, wm::DarknessIndex, 1);
    return rec;
}

struct Defaults {
    std::mutex lock;
    std::array<WatermarkRecord, kWatermarkDefaultRows> rows;
    Defaults() { Reset(); }
    void Reset() {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = BuildRow(i);
        }
    }
};

// On the heap: the rows are written when first built, and a table of this
// size in the library's zero-filled data costs a page of its own at load.
Defaults& Table() {
    static const std::unique_ptr<Defaults> table = std::make_unique<Defaults>();
    return *table;
}

// "[No Watermark]" and its terminator: 15 units.
bool StillBuiltInName(const WatermarkRecord& rec) {
    for (std::size_t i = 0; i <= kNoWatermarkName.size(); ++i) {
        char16_t want = i < kNoWatermarkName.size() ? kNoWatermarkName[i] : u'\0';
        if (static_cast<char16_t>(Get(rec, I16Field{wm::Name.offset + i * 2})) != want) {
            return false;
        }
    }
    return true;
}

} // namespace

WatermarkRecord WatermarkDefault(std::size_t row) {
    if (row >= kWatermarkDefaultRows) {
        return WatermarkRecord{};
    }
    Defaults& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.rows[row];
}

WatermarkRecord NoWatermarkRecord(HINSTANCE library) {
    Defaults& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    WatermarkRecord& row = t.rows[0];
    if (StillBuiltInName(row)) {
        std::u16string name = LoadStoredResText(library, kNoWatermarkNameId, kNameBufferChars);
        if (!name.empty())
            Set(row, wm::Name, std::u16string_view(name).substr(0, kLocalNameChars));
    }
    return row;
}

void LocaliseWatermarkDefaults(HINSTANCE library) {
    Defaults& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // The names are stored with the settings: a text the library lacks
    // leaves the built-in name, to be localised by a later library.
    auto local = [&](UINT id) {
        std::u16string text = LoadStoredResText(library, id, kNameBufferChars);
        return text.substr(0, std::min(text.size(), kLocalNameChars));
    };
    for (WatermarkRecord& row : t.rows) {
        if (StillBuiltInName(row)) {
            if (const std::u16string name = local(kNoWatermarkNameId); !name.empty())
                Set(row, wm::Name, name);
        }
        for (WideTextField field : {wm::Name, wm::Text})
            for (const LocalName& builtIn : kLocalNames) {
                if (Get(row, field) != builtIn.builtIn)
                    continue;
                if (const std::u16string name = local(builtIn.id); !name.empty())
                    Set(row, field, name);
            }
    }
}

void ResetWatermarkDefaults() {
    Defaults& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.Reset();
}
