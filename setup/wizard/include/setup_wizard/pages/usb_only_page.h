// The USB-only page: shown instead of the main page when exactly one USB printer of a USB-only model is connected.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class COnlyUsbInsatllDlg : public CWizardPage {
public:
    explicit COnlyUsbInsatllDlg(CDlg_MainManage* frame);};
