#include "setup_wizard/pages/fresh_dialog.h"

#include <iterator>

#include "platform/handles.h"
#include "platform/sync.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"

namespace {
constexpr UINT IDS_SEARCHING = 186;
} // namespace

CDlg_Fresh::CDlg_Fresh(CDlg_MainManage* frame)
    : CSetupDialog(IDD_FRESH, frame->GetSafeHwnd()), m_pMainManage(frame),
      m_stopSearch(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CDlg_Fresh::~CDlg_Fresh() {
    SetEvent(m_stopSearch);
    if (m_worker.joinable())
        m_worker.join();
    CloseHandle(m_stopSearch);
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
    HANDLE stop = m_stopSearch;
    m_worker = std::thread([box, frame, stop] {
        frame->SearchNetPrinters(stop);
        PostMessageW(box, WM_SEARCH_DONE, 0, 0);
    });
    return TRUE;
}

void CDlg_Fresh::Stop() {
    SetEvent(m_stopSearch);
    if (m_hWnd)
        EndDialog(IDCANCEL);
}

LRESULT CDlg_Fresh::OnSearchDone(WPARAM, LPARAM) {
    if (m_worker.joinable())
        m_worker.join();
    EndDialog(IDOK);
    return 0;
}
