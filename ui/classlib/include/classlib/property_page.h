// Property pages and sheets over the platform's PropertySheetW. A page
// answers the sheet's PSN_* notifications through its virtual functions:
//   PSN_SETACTIVE   OnSetActive()   FALSE refuses to be shown
//   PSN_KILLACTIVE  OnKillActive()  FALSE keeps the page (default: UpdateData(TRUE))
//   PSN_APPLY       OnApply()       FALSE keeps the sheet open on this page
//   PSN_RESET       OnReset()       Cancel or the close box
//   PSN_QUERYCANCEL OnQueryCancel() FALSE keeps the sheet open
//   PSN_HELP        OnHelp()
#pragma once

#include <string>
#include <vector>

#include "classlib/dialog.h"
#include "platform/property_sheets.h"

class CPropertyPage : public CDialog {
public:
    // `title` replaces the template's caption on the tab when not empty.
    explicit CPropertyPage(UINT templateId, std::u16string title = {});

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply(); // default: OnOK(), TRUE
    virtual void OnReset(); // default: OnCancel()
    virtual BOOL OnQueryCancel();
    virtual void OnHelp();
    // A page neither saves nor ends anything by itself: the sheet does.
    void OnOK() override;
    void OnCancel() override;

    // Lights or clears the sheet's Apply button for this page.
    void SetModified(BOOL changed = TRUE);

    // The record the sheet builds the page from (hInstance: the resource
    // module current when the sheet opens, unless set before).
    PROPSHEETPAGEW m_psp{};

protected:
    bool OnNotify(NMHDR* header, LRESULT* result) override;

private:
    static INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    std::u16string m_title;
};

class CPropertySheet {
public:
    explicit CPropertySheet(std::u16string caption, HWND parent = nullptr, UINT startPage = 0);
    virtual ~CPropertySheet() = default;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(static_cast<size_t>(index)); }

    // PropertySheetW's answer: 1 when changes were applied, 0 when none
    // were, -1 when the sheet could not be built.
    virtual INT_PTR DoModal();

    // Flags and fields beyond what DoModal fills in (PSH_NOAPPLYNOW...).
    PROPSHEETHEADERW m_psh{};

private:
    std::u16string m_caption;
    std::vector<CPropertyPage*> m_pages;
};
