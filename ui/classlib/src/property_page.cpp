/*
 * Builds property sheet pages and sheets on CDialog. Each page fills its own PROPSHEETPAGEW, whose
 * lParam carries the page object. The sheet copies these records into one array for
 * PropertySheetW, and PageProc finds each object again through the sheet's copy on WM_INITDIALOG.
 * After that, pages use CDialog's dispatch, and OnNotify turns the sheet's PSN_ notifications into
 * the page's virtual handlers and their answers.
 */
#include "classlib/property_page.h"

#include "classlib/win_app.h"

CPropertyPage::CPropertyPage(UINT templateId, std::u16string title)
    : CDialog(templateId), m_title(std::move(title)) {
    m_psp.dwSize = sizeof m_psp;
    m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
    m_psp.pfnDlgProc = &CPropertyPage::PageProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (!m_title.empty()) {
        m_psp.dwFlags |= PSP_USETITLE;
        // pszTitle points into m_title, so the page object must outlive the sheet that shows it.
        m_psp.pszTitle = m_title.c_str();
    }
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }

// Saves and validates before the page is left; a failure keeps the user on the page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    // CPropertyPage::OnOK is empty, so Apply saves nothing unless a derived page overrides it.
    // Unlike CDialog::OnOK, it never ends a dialog.
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::OnHelp() {}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
    // Tells the sheet, which is the page's parent, to mark this page changed or unchanged.
    if (m_hWnd)
        SendMessageW(GetParent(m_hWnd), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

bool CPropertyPage::OnNotify(NMHDR* header, LRESULT* result) {
    // The sheet sends the PSN_ notifications, so notifications from other windows go to the
    // message map.
    if (header->hwndFrom != GetParent(m_hWnd))
        return false; // a control's notification: the message map's
    switch (header->code) {
    case PSN_SETACTIVE:
        *result = OnSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        *result = OnKillActive() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    case PSN_RESET:
        OnReset();
        *result = 0;
        return true;
    case PSN_QUERYCANCEL:
        *result = OnQueryCancel() ? FALSE : TRUE;
        return true;
    case PSN_HELP:
        OnHelp();
        *result = 0;
        return true;
    default:
        return false;
    }
}

INT_PTR CPropertyPage::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // The sheet hands the page its copy of the record; lParam leads to the object.
    if (message == WM_INITDIALOG) {
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        return record ? reinterpret_cast<CPropertyPage*>(record->lParam)->BindAndInit(page) : FALSE;
    }
    return DialogProc(page, message, wParam, lParam);
}

CPropertySheet::CPropertySheet(std::u16string caption, HWND parent, UINT startPage)
    : m_caption(std::move(caption)) {
    m_psh.dwSize = sizeof m_psh;
    m_psh.hwndParent = parent;
    m_psh.nStartPage = startPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page)
        m_pages.push_back(page);
}

INT_PTR CPropertySheet::DoModal() {
    std::vector<PROPSHEETPAGEW> records;
    for (CPropertyPage* page : m_pages) {
        // A page without a module of its own uses the current resource handle. The handle is
        // written into the page's own record, so it stays for later runs.
        if (!page->m_psp.hInstance)
            page->m_psp.hInstance = AfxGetResourceHandle();
        records.push_back(page->m_psp);
    }
    PROPSHEETHEADERW header = m_psh;
    // PSH_PROPSHEETPAGE makes ppsp an array of page records rather than page handles; the local
    // vector lives until PropertySheetW returns.
    header.dwFlags |= PSH_PROPSHEETPAGE;
    header.pszCaption = m_caption.c_str();
    header.hInstance = header.hInstance ? header.hInstance : AfxGetResourceHandle();
    header.nPages = static_cast<UINT>(records.size());
    header.ppsp = records.data();
    return PropertySheetW(&header);
}
