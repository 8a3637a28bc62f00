// Which picture of the bitmap library the Layout page's sheet preview shows
// for the private layout settings. Every lookup is bounds-checked: a value
// the tables have no row or column for shows no picture.
#pragma once

#include "model/private_field_table.h"

namespace printprops {

struct SheetPreviewSettings {
    int orientation = 1; // dmOrientation
    int multipleUp = 1;
    int pageBorder = 0;
    int pageOrder = 0;
    int posterPrint = 0;
    int posterType = 0;
    int cropMarks = 0;
    int rotate = 0;
    int mixedOrient = 0;
};

inline constexpr int kNoPicture = 0;

// The bitmap id, or kNoPicture.
int SheetPreviewBitmap(const SheetPreviewSettings& settings);

// The preview settings of a working device mode; an orientation that cannot
// be read counts as portrait.
SheetPreviewSettings ReadSheetPreviewSettings(const SettingsAccess& settings);

} // namespace printprops
