// The found-printers page.
// Until the page is built it is its bare template.
#pragma once

#include "setup_wizard/setup_dialog.h"

class CDlg_NetPrintInfo : public CWizardPage {
public:
    explicit CDlg_NetPrintInfo(CDlg_MainManage* frame);};
