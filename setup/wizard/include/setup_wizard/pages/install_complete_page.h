// The finish page.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class CDlg_InstallComplete : public CWizardPage {
public:
    explicit CDlg_InstallComplete(CDlg_MainManage* frame);};
