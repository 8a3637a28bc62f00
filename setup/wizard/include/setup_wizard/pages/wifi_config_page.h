// The Wi-Fi set-up page.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class Dlg_Wificonfig : public CWizardPage {
public:
    explicit Dlg_Wificonfig(CDlg_MainManage* frame);};
