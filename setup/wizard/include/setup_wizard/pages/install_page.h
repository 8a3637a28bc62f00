// The install page: runs the install worker and shows its progress.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class CDlg_Install : public CWizardPage {
public:
    explicit CDlg_Install(CDlg_MainManage* frame);};
