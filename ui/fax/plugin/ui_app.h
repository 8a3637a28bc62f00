// The context of one entry-point call or one property sheet, and the
// process-wide list of the contexts made for property sheets.
#pragma once

#include <memory>

#include "ui_data.h"

class CUserInterface;

class CUIApp {
public:
    CUIApp();
    // The sheet goes first (with its pages and their dialogs), then the
    // user-interface object, then the printer data.
    ~CUIApp();
    CUIApp(const CUIApp&) = delete;
    CUIApp& operator=(const CUIApp&) = delete;

    // The printer data, made on first use and bound to `printer`.
    CUIData* GetUIData(HANDLE printer);
    // The user-interface object, made on first use.
    CUserInterface* GetUserInterface();

private:
    std::unique_ptr<CUIData> uiData_;
    std::unique_ptr<CUserInterface> userInterface_;
};

// A context appended to the list.
CUIApp* NewUIApp();
// Frees a listed context; a null or unlisted pointer does nothing.
void FreeUIApp(CUIApp* app);
// Frees every listed context and empties the list.
void FreeAllUIApps();
std::size_t UIAppCount();
