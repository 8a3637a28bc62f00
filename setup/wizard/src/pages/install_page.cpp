#include "setup_wizard/pages/install_page.h"

#include "setup_ids.h"

CDlg_Install::CDlg_Install(CDlg_MainManage* frame) : CWizardPage(IDD_INSTALL, frame) {}
