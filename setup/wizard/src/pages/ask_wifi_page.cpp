#include "setup_wizard/pages/ask_wifi_page.h"

#include "setup_ids.h"

Dlg_AskShowWIFI::Dlg_AskShowWIFI(CDlg_MainManage* frame) : CWizardPage(IDD_ASK_WIFI, frame) {}
