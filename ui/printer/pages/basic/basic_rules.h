// The Basic page's rules over the working device mode, without windows:
// duplex, reverse order and poster exclusions, pictures, tip texts and the
// copies check. The page applies the outcome to its controls.
#pragma once

#include <string>
#include <string_view>

#include "model/private_field_table.h"
#include "platform/win_types.h"

namespace printprops {

// Controls of the Basic page whose choices the rules decide.
inline constexpr int kIdNoDuplex = 1240;
inline constexpr int kIdLongEdge = 1125;
inline constexpr int kIdShortEdge = 1241;
inline constexpr int kIdManualDuplex = 1414;

inline constexpr UINT kPosterDuplexMessage = 5032;
// No duplex radio is checked: the manual two-sided box stands for them.
inline constexpr int kNoDuplexRadio = -1;
// The public duplex value of the manual two-sided box before the commit.
inline constexpr SHORT kManualDuplex = 5;

// The manual two-sided box is in force: public 5 before the commit, private
// Duplex 5 after it.
bool IsManualDuplex(const SettingsAccess& settings);
// The duplex the page shows: dmDuplex, or 5 for manual two-sided printing.
SHORT ShownDuplex(const SettingsAccess& settings);
// One-sided printing: public simplex, and the manual box's private value too.
void TurnDuplexOff(SettingsAccess& settings);

// Picture of static 1453 for public duplex and orientation.
int DuplexPreviewBitmap(int duplex, int orientation);
// Picture of static 1176 for collation and reverse order.
int CollatePicture(int collate, int opposite);
// Plain media, no reverse order, no poster and a paper printed on both sides.
bool IsDuplexAvailable(const SettingsAccess& settings);

// Tips of the two information icons (1447 media, 1448 duplex).
std::u16string MediaTipText(HINSTANCE library, const SettingsAccess& settings);
std::u16string DuplexTipText(HINSTANCE library, const SettingsAccess& settings);

// A click on a duplex radio or the manual duplex box, and what the page shows after it.
struct DuplexChoice {
    bool changed = false;        // something was written: the settings become untitled
    bool notifySheet = false;    // PSM_CHANGED
    bool posterConflict = false; // message 5032 first
    int selectedRadio = 0;       // 0: the radios stay; kNoDuplexRadio: none checked
    int reverseEnabled = -1;  // -1 untouched, else the reverse order box's state
    int duplexIconShown = -1; // -1 untouched, else whether icon 1448 shows
    int manualTicked = -1;    // -1 untouched, else the manual duplex box's check
    int mediaAllowed = -1;        // -1 untouched, else the Paper page's media-allowed flag
    int preview = 0;              // 0: the preview stays
};
// `control` is one of the three radios or the manual duplex box; for the box,
// `ticked` is its state after the click.
DuplexChoice ChooseDuplex(SettingsAccess& settings, int control, bool ticked);

// Reverse order toggled by a click: false when the box and the setting
// disagree in a way the click does not settle.
bool ToggleReverseOrder(SettingsAccess& settings, bool boxTicked);
// Collation toggled by a click, with the same rule.
bool ToggleCollate(SettingsAccess& settings, bool boxTicked);

// The copies text on leaving the page.
enum class CopiesCheck { Valid, Empty, Refused };
CopiesCheck CheckCopiesOnLeave(std::u16string_view text, int& value);

// True when the settings carry the default favourite's name but differ from
// the defaults (paper not the country's, two-sided, or a source other than
// automatic): the page then shows them as untitled.
bool NamedDefaultButChanged(const SettingsAccess& settings, std::u16string_view defaultName, bool metric);

// The country's default paper: A4 (9, 2100 x 2970) where metric sizes are
// used, else Letter (1, 2159 x 2794), tenths of a millimetre.
void SetCountryPaper(SettingsAccess& settings, bool metric, bool withSize);

} // namespace printprops
