#include "setup_wizard/pages/usb_only_page.h"

#include "setup_ids.h"

COnlyUsbInsatllDlg::COnlyUsbInsatllDlg(CDlg_MainManage* frame) : CWizardPage(IDD_ONLY_USB, frame) {}
