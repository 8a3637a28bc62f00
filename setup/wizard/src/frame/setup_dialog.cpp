#include "setup_wizard/setup_dialog.h"

#include "platform/libraries.h"
#include "setup_engine/lang_string.h"
#include "setup_wizard/main_manage.h"

HINSTANCE SetupResourceModule() {
    HMODULE module = LangResourceModule();
    return module ? module : GetModuleHandleW(nullptr);
}

CWizardPage::CWizardPage(UINT templateId, CDlg_MainManage* frame)
    : CSetupDialog(templateId, frame ? frame->GetSafeHwnd() : nullptr), m_pMainManage(frame) {}

BOOL CWizardPage::CreatePage() {
    return Create(m_templateId, m_pMainManage ? m_pMainManage->GetSafeHwnd() : nullptr);
}
