// The network search page.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class CDlg_SearchNetPrint : public CWizardPage {
public:
    explicit CDlg_SearchNetPrint(CDlg_MainManage* frame);};
