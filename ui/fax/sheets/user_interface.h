// The user-interface object of a context: the sheet it shows, made on
// demand, and Apply, which writes the pages' choices into the device mode.
#pragma once

#include <memory>

#include "prop_sheet.h"

class CUIApp;

class CUserInterface {
public:
    explicit CUserInterface(CUIApp* app) : app_(app) {}
    ~CUserInterface();
    CUserInterface(const CUserInterface&) = delete;
    CUserInterface& operator=(const CUserInterface&) = delete;

    LONG CreateDocSheet(PROPSHEETUI_INFO* info, DOCUMENTPROPERTYHEADER* header);
    LONG CreateDevSheet(PROPSHEETUI_INFO* info, DEVICEPROPERTYHEADER* header);
    // Saves the pages into the features, the features into the device mode,
    // copies it to the document header's output and reports CPSUI_OK.
    // FALSE, with the device mode untouched, when a page holds an invalid choice.
    BOOL Apply();

    CPropSheet* GetSheet() const { return sheet_.get(); }

private:
    CUIApp* app_;
    std::unique_ptr<CPropSheet> sheet_;
};
