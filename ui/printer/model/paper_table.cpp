#include "model/paper_table.h"

#include <array>

#include "devmode/devmode_layout.h"

namespace {

struct Row {
    SHORT id;
    SHORT width;
    SHORT height;
    UINT nameId;
};

constexpr Row kRows[kPaperCount] = {
    {1, 5100, 6600, 108},    {9, 4960, 7015, 116},    {5, 5100, 8400, 110},    {13, 4299, 6071, 118},
    {37, 2325, 4500, 123},   {27, 2598, 5197, 120},   {28, 3827, 5409, 121},   {20, 2475, 5700, 122},
    {11, 3496, 4960, 119},   {43, 2362, 3496, 4063}, {264, 4606, 6378, 4064}, {263, 4370, 6141, 4065},
    {260, 3189, 4606, 4067}, {266, 3071, 4370, 4068}, {70, 2480, 3496, 340},   {34, 4157, 5906, 4069},
    {7, 4350, 6300, 111},    {14, 5100, 7800, 109},   {269, 5102, 8102, 4070}, {6, 3300, 5100, 411},
    {31, 2693, 3827, 4072},  {270, 2834, 5433, 4073}, {271, 2953, 4157, 4074}, {276, 2480, 5551, 6001},
    {277, 3496, 4724, 6002}, {278, 2834, 5551, 6003}, {279, 2834, 5551, 6004}, {280, 2692, 3826, 6005},
};

constexpr PaperRecord Record(SHORT w, SHORT h) {
    return PaperRecord{w, h, kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin};
}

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

} // namespace

std::span<const PaperEntry> PaperTable() { return kTable; }

bool IsTablePaper(int id) {
    for (const PaperEntry& e : kTable) {
        if (e.id == id) {
            return true;
        }
    }
    return false;
}

SHORT PixelsToTenthsMm(int pixels) { return static_cast<SHORT>(static_cast<int>(pixels * 254 / 600.0 + 0.5)); }

int GetPaperDimensions(devmode::ConstBytes /*priv*/, int id, PaperRecord& out) {
    if (id >= devmode::cpaper::kFirstPaperId) {
        // A custom paper without a stored record has the default custom
        // size; the custom paper store's record is not consulted yet.
        out = Record(kCustomDefaultWidth, kCustomDefaultHeight);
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
