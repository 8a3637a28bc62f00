#include "setup_wizard/pages/agreement_dialog.h"

#include "platform/controls.h"
#include "setup_ids.h"
#include "setup_wizard/main_manage.h"

CDlg_Agreement::CDlg_Agreement(CDlg_MainManage* frame)
    : CSetupDialog(IDD_AGREEMENT, frame ? frame->GetSafeHwnd() : nullptr), m_pMainManage(frame) {}

const classlib::MessageMap* CDlg_Agreement::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_LICENCE_BACK, &CDlg_Agreement::OnBack),
    };
    static const classlib::MessageMap map{CSetupDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_Agreement::OnInitDialog() {
    SetDlgItemTextW(m_hWnd, IDC_LICENCE_TEXT, m_licenceText.c_str());
    return TRUE;
}

void CDlg_Agreement::OnBack() { EndDialog(IDOK); }
