/*
 * Keeps watermark records as binary entries of the watermark section of the settings file, each
 * named after its record. Every operation runs through WithSection, which loads the file, runs one
 * step on the section and saves only when the step reports a change. LoadWatermarks first seeds
 * default records into an empty section, then copies out every entry exactly one record long, in
 * file order. Updates and sorting keep the records in ascending id order, with entries of other
 * lengths after them.
 */
#include "cfgfile/watermark_list.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "cfgfile/cfg_file_lib.h"
#include "platform/text.h"
#include "store_frame.h"

namespace printprops {

namespace {

// Rows 0, 1 and 2 of WatermarkDefault are written into an empty section.
constexpr int kSeedRows = 3;

int IdOf(const WatermarkRecord& record) { return devmode::Get(record, devmode::wm::Id); }
std::u16string NameOf(const WatermarkRecord& record) { return devmode::Get(record, devmode::wm::Name); }

// Entries of any other length are skipped by every reader here, so they are never copied as a
// record.
bool IsRecordEntry(const CfgObject& entry) {
    return entry.len == static_cast<std::int32_t>(kWatermarkRecordSize);
}

int EntryId(const CfgObject& entry) {
    return devmode::Get(devmode::ConstBytes(entry.data()), devmode::wm::Id);
}

// The payload is the record plus kCfgPayloadPadding zero bytes, while len stays the record size;
// the caller must push the entry into the same section it names as parent.
std::unique_ptr<CfgObject> MakeEntry(CfgObject& section, const WatermarkRecord& record) {
    auto entry = std::make_unique<CfgObject>();
    entry->name = platform::ToUtf8(NameOf(record));
    entry->type = "binary";
    entry->len = static_cast<std::int32_t>(record.size());
    entry->payload.assign(record.begin(), record.end());
    entry->payload.resize(record.size() + kCfgPayloadPadding, 0);
    entry->parent = &section;
    return entry;
}

// Seeding happens only when the section has no children at all; a section holding only entries of
// other lengths is left as it is.
BOOL SeedStore() {
    return WithSection(kWatermarkSection, [](CfgObject& section, bool& changed) {
        if (section.childobjs() != 0)
            return TRUE;
        for (int row = 0; row < kSeedRows; ++row)
            section.children.push_back(MakeEntry(section, WatermarkDefault(static_cast<std::size_t>(row))));
        changed = true;
        return TRUE;
    });
}

} // namespace

std::vector<WatermarkRecord> LoadWatermarks() {
    std::vector<WatermarkRecord> records;
    SeedStore();
    // A failed seed or load is not reported: the caller gets whatever was copied, possibly
    // nothing.
    WithSection(kWatermarkSection, [&](CfgObject& section, bool&) {
        for (const auto& entry : section.children) {
            if (!IsRecordEntry(*entry))
                continue;
            WatermarkRecord record{};
            std::copy_n(entry->data().begin(), record.size(), record.begin());
            records.push_back(record);
        }
        return TRUE;
    });
    return records;
}

// Returns 1 for an empty list, otherwise one past the largest id: ids 0, 1, 2 give 3. Past
// kMaxWatermarkId it returns the lowest id from kFirstUserWatermarkId that is not in use, or -1
// when every id is taken.
int NextWatermarkId(const std::vector<WatermarkRecord>& records) {
    if (records.empty())
        return 1;
    int largest = 0;
    for (const auto& record : records)
        largest = std::max(largest, IdOf(record));
    if (largest + 1 <= kMaxWatermarkId)
        return largest + 1;
    // Ids above 32 are repaired to 0 when a device mode is validated, which
    // would silently lose the chosen watermark: reuse a free id instead.
    for (int id = kFirstUserWatermarkId; id <= kMaxWatermarkId; ++id) {
        if (std::none_of(records.begin(), records.end(), [&](const WatermarkRecord& r) { return IdOf(r) == id; }))
            return id;
    }
    return -1;
}

// Each call reloads the store and may seed it.
int NextWatermarkId() { return NextWatermarkId(LoadWatermarks()); }

BOOL AddWatermark(const WatermarkRecord& record) {
    return SaveEntry(kWatermarkSection, NameOf(record).c_str(), record.data(), kWatermarkRecordSize);
}

BOOL UpdateWatermark(const WatermarkRecord& record) {
    const std::u16string name = NameOf(record);
    if (!IsEntryName(name.c_str()))
        return FALSE;
    const std::string key = platform::ToUtf8(name);
    // When no record has this id, FALSE is returned and nothing is changed, so an update never
    // adds a record.
    return WithSection(kWatermarkSection, [&](CfgObject& section, bool& changed) {
        auto& children = section.children;
        auto hasId = [&](const std::unique_ptr<CfgObject>& e) { return IsRecordEntry(*e) && EntryId(*e) == IdOf(record); };
        auto first = std::find_if(children.begin(), children.end(), hasId);
        if (first == children.end())
            return FALSE;
        // The record keeps the place of the first it replaces, so the store
        // stays in id order; another record of the new name gives way.
        std::size_t place = static_cast<std::size_t>(first - children.begin());
        // Walking from the end keeps the lower indices valid after each erase. Each removal before
        // place moves it down one: with place 2, removing a same-name entry at 0 inserts at 1.
        for (std::size_t i = children.size(); i-- > 0;) {
            if (hasId(children[i]) || children[i]->name == key) {
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < place)
                    --place;
            }
        }
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(place), MakeEntry(section, record));
        changed = true;
        return TRUE;
    });
}

BOOL DeleteWatermark(const std::u16string& name) { return DeleteEntry(kWatermarkSection, name.c_str()); }

// Returns indices into records ordered by id. The sort is stable, so ids 5, 1, 5 give 1, 0, 2.
std::vector<std::size_t> WatermarkIdOrder(const std::vector<WatermarkRecord>& records) {
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return IdOf(records[a]) < IdOf(records[b]); });
    return order;
}

BOOL SortWatermarkStore() {
    return WithSection(kWatermarkSection, [](CfgObject& section, bool& changed) {
        auto& children = section.children;
        // Records come before other entries, lower id first. Other entries compare equal, so the
        // stable sort keeps their order.
        auto before = [](const std::unique_ptr<CfgObject>& a, const std::unique_ptr<CfgObject>& b) {
            if (!IsRecordEntry(*a) || !IsRecordEntry(*b))
                return IsRecordEntry(*a) && !IsRecordEntry(*b);
            return EntryId(*a) < EntryId(*b);
        };
        // An already sorted section leaves changed unset, so the file is not rewritten.
        if (std::is_sorted(children.begin(), children.end(), before))
            return TRUE;
        std::stable_sort(children.begin(), children.end(), before);
        changed = true;
        return TRUE;
    });
}

} // namespace printprops
