// The layout check every dialog must pass: no static, button, check box,
// radio button, group box, link or multi-line edit that cannot scroll whose
// text (measured with the dialog's font, less the control's own margins,
// broken into lines as the control breaks it) is wider than the control, or
// needs more lines than it has room for, no drop-down list with an item
// wider than the list shows, no list view cell whose text its column cuts,
// and no control outside its dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform_testing {

struct LayoutFault {
    int dialogId = 0; // the template's number (0 for a dialog checked as it stands)
    int controlId = 0;
    std::u16string text; // the control's text as shown
    std::string problem; // "text 85 px wide, room for 80", "outside the dialog"...
};

// Prints as "dialog 101 control 1005 "To phone book": text 85 px wide, room for 80".
std::string Describe(const LayoutFault& fault);

// A dialog (or property page) as it stands, with the texts its program gave
// it: its visible controls, and those of the pages it shows inside it.
std::vector<LayoutFault> CheckDialogLayout(HWND dialog);
// Dialog template `templateId` of `library` (a language library, a program),
// created hidden with its template's texts and font.
std::vector<LayoutFault> CheckDialogLayout(HMODULE library, int templateId);
// Every dialog template the module holds.
std::vector<LayoutFault> CheckEveryDialogLayout(HMODULE library);

} // namespace platform_testing
