/*
 * Holds the fixed paper table and answers size queries against it. The table is built at compile
 * time from one row per paper, and each landscape record is the portrait record with width and
 * height swapped. Ids at or above the first custom paper id skip the table and go through a lookup
 * function that the plug-in installs with SetCustomPaperLookup. Until one is installed, those
 * queries fall back to the built-in default size or report that no paper is stored. Custom sizes
 * become device-mode tenths of a millimetre: pixels at 600 dpi are converted, truncated by the
 * shared precision rule and rounded half up.
 */
#include "model/paper_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "devmode/devmode_layout.h"
#include "model/paper_precision.h"
#include "resources/printprops_ids.h"

namespace {

// One source row, with sizes in pixels at 600 dpi; the first row's 5100 x 6600 is 8.5 x 11 inches.
struct Row {
    SHORT id;
    SHORT width;
    SHORT height;
    UINT nameId;
};

constexpr Row kRows[kPaperCount] = {
    {1, 5100, 6600, IDS_PAPER_LETTER},
    {9, 4960, 7015, IDS_PAPER_A4},
    {5, 5100, 8400, IDS_PAPER_LEGAL},
    {13, 4299, 6071, IDS_PAPER_B5},
    {37, 2325, 4500, IDS_PAPER_ENV_MONARCH},
    {27, 2598, 5197, IDS_PAPER_ENV_DL},
    {28, 3827, 5409, IDS_PAPER_ENV_C5},
    {20, 2475, 5700, IDS_PAPER_ENV_10},
    {11, 3496, 4960, IDS_PAPER_A5},
    {43, 2362, 3496, IDS_PAPER_POSTCARD},
    {264, 4606, 6378, IDS_PAPER_16K_195},
    {263, 4370, 6141, IDS_PAPER_16K_185},
    {260, 3189, 4606, IDS_PAPER_32K_135},
    {266, 3071, 4370, IDS_PAPER_32K_130},
    {70, 2480, 3496, IDS_PAPER_A6},
    {34, 4157, 5906, IDS_PAPER_ENV_B5},
    {7, 4350, 6300, IDS_PAPER_EXECUTIVE},
    {14, 5100, 7800, IDS_PAPER_FOLIO},
    {269, 5102, 8102, IDS_PAPER_OFICIO},
    {6, 3300, 5100, IDS_PAPER_STATEMENT},
    {31, 2693, 3827, IDS_PAPER_ENV_C6},
    {270, 2834, 5433, IDS_PAPER_270},
    {271, 2953, 4157, IDS_PAPER_271},
    {276, 2480, 5551, IDS_PAPER_276},
    {277, 3496, 4724, IDS_PAPER_277},
    {278, 2834, 5551, IDS_PAPER_278},
    {279, 2834, 5551, IDS_PAPER_279},
    {280, 2692, 3826, IDS_PAPER_280},
};

constexpr PaperRecord Record(SHORT w, SHORT h) {
    return PaperRecord{w, h, kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin};
}

// Fills every entry from the row at the same index, so the table keeps the row order. Every margin
// is kPaperMargin.
constexpr std::array<PaperEntry, kPaperCount> BuildTable() {
    std::array<PaperEntry, kPaperCount> table{};
    for (std::size_t i = 0; i < kPaperCount; ++i) {
        const Row& r = kRows[i];
        table[i] = PaperEntry{r.id, Record(r.width, r.height), Record(r.height, r.width), r.nameId};
    }
    return table;
}

constexpr std::array<PaperEntry, kPaperCount> kTable = BuildTable();

constexpr SHORT kCustomDefaultWidth = 4960;
constexpr SHORT kCustomDefaultHeight = 7015;

// Null until SetCustomPaperLookup runs. Readers load it once into a local, so one call never sees
// two different lookups.
std::atomic<CustomPaperLookup> gCustomPaperLookup{nullptr};

} // namespace

std::span<const PaperEntry> PaperTable() { return kTable; }

// Linear search of all kPaperCount entries.
bool IsTablePaper(int id) {
    for (const PaperEntry& e : kTable) {
        if (e.id == id) {
            return true;
        }
    }
    return false;
}

// Rounds half up. For example, 5100 pixels gives 5100 x 254 / 600 = 2159.0, plus 0.5, cut to 2159.
SHORT PixelsToTenthsMm(int pixels) { return static_cast<SHORT>(static_cast<int>(pixels * 254 / 600.0 + 0.5)); }

void SetCustomPaperLookup(CustomPaperLookup lookup) { gCustomPaperLookup = lookup; }

int GetPaperDimensions(devmode::ConstBytes priv, int id, PaperRecord& out) {
    if (id >= devmode::cpaper::kFirstPaperId) {
        // The default is stored before the lookup, so a failed or skipped lookup still leaves a
        // defined size in `out`.
        out = Record(kCustomDefaultWidth, kCustomDefaultHeight);
        CustomPaperLookup lookup = gCustomPaperLookup;
        std::array<BYTE, devmode::kCustomPaperSize> record{};
        // The private part is only checked for being non-empty; its bytes are not read here.
        if (!priv.empty() && lookup != nullptr && lookup(id, record.data())) {
            out.width = devmode::Get(record, devmode::cpaper::Width);
            out.height = devmode::Get(record, devmode::cpaper::Length);
        }
        return 0;
    }
    // Every matching row is copied: the last one wins.
    for (const PaperEntry& e : kTable) {
        if (e.id == id) {
            out = e.portrait;
        }
    }
    return 0;
}

namespace {

constexpr double kMillimetresPerPixel = 25.4 / 600;

// Converts to millimetres, truncates, then rounds tenths half up. For example, 4960 pixels at
// precision 2 gives 209.973 mm, 2099.73 + 0.5, so 2100. The clamp keeps the int cast in range for
// huge or negative sizes.
int TenthsOf(float pixels, int precision) {
    const double tenths = 10 * TruncateToPrecision(pixels * kMillimetresPerPixel, precision) + 0.5;
    return static_cast<int>(std::clamp(tenths, 0.0, 32767.0));
}

} // namespace

float SaneCustomPaperSize(float stored, SHORT whole) {
    if (!std::isfinite(stored) || std::fabs(stored) > 32767.0f) {
        return whole;
    }
    return stored;
}

SHORT CustomPaperWidthTenths(float pixels) { return devmode::cpaper::WidthIntoWindow(TenthsOf(pixels, 2)); }

// Precision 1 makes TruncateToPrecision return the millimetres untouched, so the length is only
// rounded, never truncated.
SHORT CustomPaperLengthTenths(float pixels) { return devmode::cpaper::LengthIntoWindow(TenthsOf(pixels, 1)); }

bool StoredCustomPaperTenths(int id, SHORT& width, SHORT& length) {
    CustomPaperLookup lookup = gCustomPaperLookup;
    std::array<BYTE, devmode::kCustomPaperSize> record{};
    // The id is checked before the lookup is called, so non-custom ids never reach the store.
    if (!devmode::cpaper::IsCustomPaperId(id) || lookup == nullptr || !lookup(id, record.data())) {
        return false;
    }
    using namespace devmode;
    // The single-precision fields are preferred; the whole-pixel fields are used only when a float
    // is not finite or is beyond 32767.
    width = CustomPaperWidthTenths(SaneCustomPaperSize(Get(record, cpaper::WidthF), Get(record, cpaper::Width)));
    length = CustomPaperLengthTenths(SaneCustomPaperSize(Get(record, cpaper::LengthF), Get(record, cpaper::Length)));
    return true;
}
