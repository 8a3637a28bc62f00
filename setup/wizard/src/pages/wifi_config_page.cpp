#include "setup_wizard/pages/wifi_config_page.h"

#include "setup_ids.h"

Dlg_Wificonfig::Dlg_Wificonfig(CDlg_MainManage* frame) : CWizardPage(IDD_WIFI_CONFIG, frame) {}
