#include "setup_wizard/pages/install_complete_page.h"

#include <iterator>

#include "setup_engine/system_checks.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;
constexpr UINT IDS_INSTALL_COMPLETE = 215;
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kShownMs = 3000;

} // namespace

CDlg_InstallComplete::CDlg_InstallComplete(CDlg_MainManage* frame)
    : CPicturePage(IDD_INSTALL_COMPLETE, frame) {}

const classlib::MessageMap* CDlg_InstallComplete::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_TIMER, &CDlg_InstallComplete::OnTimer),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_InstallComplete::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL CDlg_InstallComplete::OnInitDialog() {
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
    }
    // The template's label may be empty: the page says it in its own words.
    m_label.SubclassDlgItem(IDC_COMPLETE_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_COMPLETE_LABEL), IDS_INSTALL_COMPLETE}};
    SetControlTexts(texts, std::size(texts));
    m_timer = SetTimer(m_hWnd, kCloseTimer, kShownMs, nullptr);
    return TRUE;
}

LRESULT CDlg_InstallComplete::OnTimer(WPARAM, LPARAM) {
    Default();
    KillTimer(m_hWnd, kCloseTimer);
    WriteUpdateToolVersion(m_pMainManage->m_context.chosenModel);
    m_pMainManage->EndDialog(IDOK);
    return 0;
}
