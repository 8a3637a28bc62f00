#include "setup_wizard/pages/agreement_dialog.h"

#include <iterator>

#include "platform/controls.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {

constexpr UINT kBackgroundBitmap = 153;

} // namespace

CDlg_Agreement::CDlg_Agreement(CDlg_MainManage* frame)
    : CSetupDialog(IDD_AGREEMENT, frame ? frame->GetSafeHwnd() : nullptr), m_pMainManage(frame) {}

const classlib::MessageMap* CDlg_Agreement::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_LICENCE_BACK, &CDlg_Agreement::OnBack),
        classlib::Message(WM_ERASEBKGND, &CDlg_Agreement::OnEraseBkgnd),
        classlib::Message(WM_CTLCOLORSTATIC, &CDlg_Agreement::OnCtlColorStatic),
        classlib::Message(WM_DRAWITEM, &CDlg_Agreement::OnDrawItem),
    };
    static const classlib::MessageMap map{CSetupDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_Agreement::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CSetupDialog::PreTranslateMessage(msg);
}

BOOL CDlg_Agreement::OnInitDialog() {
    if (m_pMainManage) {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
        if (m_back.SubclassDlgItem(IDC_LICENCE_BACK, m_hWnd))
            m_back.SetSkin();
    }
    m_heading.SubclassDlgItem(IDC_LICENCE_TITLE, m_hWnd);
    const ControlText texts[] = {
        {m_hWnd, 156}, {GetDlgItem(IDC_LICENCE_BACK), 237}, {GetDlgItem(IDC_LICENCE_TITLE), 178}};
    SetControlTexts(texts, std::size(texts));
    SetDlgItemTextW(m_hWnd, IDC_LICENCE_TEXT, m_licenceText.c_str());
    return TRUE;
}

void CDlg_Agreement::OnBack() { EndDialog(IDOK); }

LRESULT CDlg_Agreement::OnEraseBkgnd(WPARAM dc, LPARAM) {
    return EraseWithBackground(m_hWnd, reinterpret_cast<HDC>(dc), m_background);
}

LRESULT CDlg_Agreement::OnCtlColorStatic(WPARAM dc, LPARAM control) {
    HBRUSH brush = nullptr;
    if (CStaticTrans::ReflectCtlColor(reinterpret_cast<HWND>(control), reinterpret_cast<HDC>(dc), brush))
        return reinterpret_cast<LRESULT>(brush);
    return Default();
}

LRESULT CDlg_Agreement::OnDrawItem(WPARAM, LPARAM item) {
    if (CxSkinButton::ReflectDrawItem(item))
        return TRUE;
    return Default();
}
