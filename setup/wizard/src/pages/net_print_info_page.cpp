#include "setup_wizard/pages/net_print_info_page.h"

#include "setup_ids.h"

CDlg_NetPrintInfo::CDlg_NetPrintInfo(CDlg_MainManage* frame) : CWizardPage(IDD_NET_PRINT_INFO, frame) {}
