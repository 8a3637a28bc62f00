// The Basic page: copies, collation, reverse order, duplex, print quality
// and the favourite the settings are known under. It owns the sheet's change
// watch, through which every page learns whether the settings changed.
#pragma once

#include <memory>

#include "cfgfile/change_tracker.h"
#include "pages/print_page.h"

class BasicPage : public PrintPage {
public:
    // Made when the page first opens; lives until the sheet ends.
    std::unique_ptr<printprops::ChangeWatch> changeWatch;

    // The settings no longer match a favourite: they become untitled.
    void MarkUntitled();

protected:
    BOOL OnInitDialog() override;
};

inline constexpr DLGPROC BasicPageProc = PrintPage::PageProc<BasicPage, PageSlot::Basic>;

// The calling thread's change watch; null before the Basic page opened.
printprops::ChangeWatch* SheetChangeWatch();
