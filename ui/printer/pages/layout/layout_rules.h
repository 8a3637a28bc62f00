// The Layout page's rules over the working device mode, without windows:
// the pages-per-sheet and order lists, which choices conflict, what the
// controls show. The page applies the outcome to its controls.
#pragma once

#include <span>
#include <string>

#include "model/private_field_table.h"
#include "platform/win_types.h"

namespace printprops {

inline constexpr int kPoster = 22;

// Item texts and item data of the pages-per-sheet list, in list order.
struct ListEntry {
    UINT textId;
    int data;
};
std::span<const ListEntry> PagesPerSheetEntries();
// The list position of a MultipleUp value (0 for values the list lacks).
int PagesPerSheetPosition(int multipleUp);
// The value at a list position (1 for positions the list lacks).
int PagesPerSheetAt(int position);
// The order list for pages per sheet and orientation: two entries (item data
// 0) for 2-up, else four with item data 2 to 5.
std::span<const ListEntry> OrderEntries(int multipleUp, int orientation);
// The order list's entry that shows PageOrder (-1 when none).
int OrderPosition(int multipleUp, int pageOrder);
// The PageOrder a selected order entry stands for.
int PageOrderAt(int multipleUp, int position);

// Order and border lists are in use for 2 to 20 pages per sheet.
bool UsesOrderAndBorder(int multipleUp);
// Whether the zoom field may be edited for these settings.
bool IsZoomEditable(int multipleUp, int negative);

// What choosing a pages-per-sheet value does.
enum class PagesPerSheetOutcome {
    Unchanged,      // same value: nothing to do
    Accepted,       // the value was written
    PosterDuplex,   // message 5032; the settings went back to one page per sheet
    PosterWatermark,// message 2068; nothing changed
    Negative,       // message 5048; nothing changed
    Zoom,           // message 5044 (5045 for the poster); nothing changed
    Failed,         // a setting could not be read or written
};
struct PagesPerSheetResult {
    PagesPerSheetOutcome outcome = PagesPerSheetOutcome::Failed;
    UINT messageId = 0;
    // -1 untouched, else the Basic page's new duplex-available flag.
    int duplexAvailable = -1;
};
// Checks and, when allowed, writes MultipleUp and what follows from it
// (PageBorder 0 for 1 and the poster, PageOrder 0, or 2 for 4- and 9-up).
PagesPerSheetResult ChoosePagesPerSheet(SettingsAccess& settings, int value);

// The orientation radios: false when the orientation already had the value.
// At 2 pages per sheet the order goes back to 0.
bool ChooseOrientation(SettingsAccess& settings, int orientation);

// Text of the zoom information icon's tip.
std::u16string ZoomTipText(HINSTANCE library, const SettingsAccess& settings);

// Zoom typed on leaving the page while a fixed scale is chosen: the value to
// keep, or -1 when the text is refused (empty, not a number, outside 25..400).
int ParseScaleOnLeave(std::u16string_view text);

} // namespace printprops
