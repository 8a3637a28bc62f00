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
// custom papers: with a private part given, the size of the custom paper
// store's record of that id, else (or when none is stored) 4,960 x 7,015. An
// id not in the table leaves `out` as it was.
int GetPaperDimensions(devmode::ConstBytes priv, int id, PaperRecord& out);

// The custom paper store lives in the settings-file library, which builds on
// this model; the plug-in installs the store's lookup here. The lookup fills
// a 72-byte custom paper record and answers TRUE when it found the id.
using CustomPaperLookup = BOOL (*)(LONG paperId, BYTE* record);
void SetCustomPaperLookup(CustomPaperLookup lookup);

// A stored single-precision size that is no number or past any 16-bit size
// (a damaged file) gives way to the record's whole-pixel size.
float SaneCustomPaperSize(float stored, SHORT whole);
// dmPaperWidth and dmPaperLength of a custom paper from its single-precision
// sizes (pixels at 600 dpi), as the custom paper dialog writes them: the
// width in millimetres cut to precision 2, the length to precision 1, each
// in tenths rounded half up, and rounded into the sizes a device mode may
// carry.
SHORT CustomPaperWidthTenths(float pixels);
SHORT CustomPaperLengthTenths(float pixels);
// The device mode sizes of the stored custom paper `id` (through the
// installed lookup); false when no paper of that id is stored.
bool StoredCustomPaperTenths(int id, SHORT& width, SHORT& length);
