#include "setup_wizard/pages/fresh_dialog.h"

#include <iterator>

#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"

namespace {
constexpr UINT IDS_SEARCHING = 186;
} // namespace

CDlg_Fresh::CDlg_Fresh(CDlg_MainManage* frame) : CSetupDialog(IDD_FRESH, frame->GetSafeHwnd()), m_pMainManage(frame) {}

CDlg_Fresh::~CDlg_Fresh() {
    if (m_worker.joinable())
        m_worker.join();
}

const classlib::MessageMap* CDlg_Fresh::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_SEARCH_DONE, &CDlg_Fresh::OnSearchDone),
    };
    static const classlib::MessageMap map{CSetupDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_Fresh::OnInitDialog() {
    CSetupDialog::OnInitDialog();
    const ControlText texts[] = {{GetDlgItem(IDC_FRESH_LABEL), IDS_SEARCHING}};
    SetControlTexts(texts, std::size(texts));
    HWND box = m_hWnd;
    CDlg_MainManage* frame = m_pMainManage;
    m_worker = std::thread([box, frame] {
        frame->SearchNetPrinters();
        PostMessageW(box, WM_SEARCH_DONE, 0, 0);
    });
    return TRUE;
}

LRESULT CDlg_Fresh::OnSearchDone(WPARAM, LPARAM) {
    if (m_worker.joinable())
        m_worker.join();
    EndDialog(IDOK);
    return 0;
}
