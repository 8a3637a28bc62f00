// The context of one entry-point call or one property sheet, and the
// process-wide list of the contexts made for property sheets.
#pragma once

#include <memory>

#include "ui_data.h"

class CUIApp {
public:
    CUIApp() = default;
    CUIApp(const CUIApp&) = delete;
    CUIApp& operator=(const CUIApp&) = delete;

    // The printer data, made on first use and bound to `printer`.
    CUIData* GetUIData(HANDLE printer);

private:
    std::unique_ptr<CUIData> uiData_;
};

// A context appended to the list.
CUIApp* NewUIApp();
// Frees a listed context; a null or unlisted pointer does nothing.
void FreeUIApp(CUIApp* app);
// Frees every listed context and empties the list.
void FreeAllUIApps();
std::size_t UIAppCount();
