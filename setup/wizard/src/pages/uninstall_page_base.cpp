#include "setup_wizard/pages/uninstall_page_base.h"

#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/unistall_main_manage.h"

CUninstallPage::CUninstallPage(UINT templateId, CDlg_UnistallMainManage* frame)
    : CPicturePage(templateId, nullptr), m_pUnistallManage(frame) {}

BOOL CUninstallPage::CreatePage() {
    return Create(m_templateId, m_pUnistallManage ? m_pUnistallManage->GetSafeHwnd() : nullptr);
}

BOOL CUninstallPage::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}
