#include "setup_wizard/pages/install_complete_page.h"

#include "setup_ids.h"

CDlg_InstallComplete::CDlg_InstallComplete(CDlg_MainManage* frame) : CWizardPage(IDD_INSTALL_COMPLETE, frame) {}
