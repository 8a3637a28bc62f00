#include "setup_wizard/pages/search_net_print_page.h"

#include "setup_ids.h"

CDlg_SearchNetPrint::CDlg_SearchNetPrint(CDlg_MainManage* frame) : CWizardPage(IDD_SEARCH_NET, frame) {}
