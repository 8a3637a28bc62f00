// The sheet previews of the Layout page and the page previews of the
// advanced options: a sheet of paper with the document's pages on it.
#pragma once

#include "art_canvas.h"

namespace picture_art {

struct SheetPreview {
    int orientation = 1;   // the document's: 1 portrait, 2 landscape
    int pagesPerSheet = 1; // 1, 2, 4 or 9; ignored for a poster
    bool poster = false;   // one page enlarged over several sheets
    int posterTiles = 2;   // sheets across and down
    bool cropMarks = false;
    // Order of the pages (or poster sheets): 0 across then down, 1 down then
    // across, 2 across from the right then down, 3 down from the right
    // column; two pages per sheet: 0 first to last, 1 the other way.
    int order = 0;
    bool ordered = true;  // a poster print has no order: its sheets are just numbered
    bool border = false;  // a line around each page
    int quarterTurns = 0; // the pages' content turned on the sheet

    bool operator==(const SheetPreview&) const = default;
};

struct PageEffects {
    bool negative = false;
    bool rotated = false; // by 180 degrees
    bool mirrored = false;

    bool operator==(const PageEffects&) const = default;
};

struct Size {
    int width;
    int height;
};

// The paper's size in a preview box: as large as fits, A-series proportions.
Size PaperSize(bool landscape, Size box);
// The sheet a preview shows is landscape: two pages of a portrait document
// share a landscape sheet, and the other way round.
bool IsLandscapeSheet(const SheetPreview& p);

// Both draw over the whole canvas, which is the sheet.
void DrawSheetPreview(Canvas& canvas, const SheetPreview& p);
// One portrait page with the image effects applied.
void DrawPageWithEffects(Canvas& canvas, const PageEffects& effects);

} // namespace picture_art
