// The papers the plug-in offers, with their sizes in pixels at 600 dpi and the
// string ids of their names. The order is the order of the paper lists and of
// the DC_PAPERS answer.
#pragma once

#include <cstddef>
#include <span>

#include "devmode/record_fields.h"
#include "platform/win_types.h"

// Width, height and four margins, pixels at 600 dpi.
struct PaperRecord {
    SHORT width;
    SHORT height;
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};

struct PaperEntry {
    SHORT id; // DMPAPER value
    PaperRecord portrait;
    PaperRecord landscape; // the portrait record with width and height exchanged
    UINT nameId;           // string id in the language library
};

inline constexpr std::size_t kPaperCount = 28;
inline constexpr SHORT kPaperMargin = 95;

std::span<const PaperEntry> PaperTable();
// True for the ids of the table.
bool IsTablePaper(int id);
// Tenths of a millimetre as reported to callers: int(pixels x 254 / 600 + 0.5).
SHORT PixelsToTenthsMm(int pixels);

// The paper record of `id` into `out`; returns 0. Ids of 288 and more are
// custom papers (4,960 x 7,015 until a stored record is found); an id not in
// the table leaves `out` as it was. `priv` is the private part whose custom
// papers are meant, possibly empty.
int GetPaperDimensions(devmode::ConstBytes priv, int id, PaperRecord& out);
