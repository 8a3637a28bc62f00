// The page asking whether the printer's Wi-Fi is set up yet.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class Dlg_AskShowWIFI : public CWizardPage {
public:
    explicit Dlg_AskShowWIFI(CDlg_MainManage* frame);};
