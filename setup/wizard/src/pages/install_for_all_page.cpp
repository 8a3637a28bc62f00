#include "setup_wizard/pages/install_for_all_page.h"

#include "platform/controls.h"
#include "setup_wizard/main_manage.h"
#include "setup_ids.h"

CDlg_InstallForAll::CDlg_InstallForAll(CDlg_MainManage* frame) : CWizardPage(IDD_INSTALL_FOR_ALL, frame) {}

BOOL CDlg_InstallForAll::OnInitDialog() {
    HWND models = GetDlgItem(IDC_PRINTER);
    for (const ModelEntry& entry : m_pMainManage->m_context.models)
        SendMessageW(models, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
    SendMessageW(models, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void CDlg_InstallForAll::OnModelChanged() {}
