// The main page: language, printer model and install method.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class CDlg_InstallForAll : public CWizardPage {
public:
    explicit CDlg_InstallForAll(CDlg_MainManage* frame);
    BOOL OnInitDialog() override;
    // Shows the install methods of the model the model combo shows.
    void OnModelChanged();
};
