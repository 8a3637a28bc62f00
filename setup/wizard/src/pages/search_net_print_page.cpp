#include "setup_wizard/pages/search_net_print_page.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "setup_discovery/network_search.h"
#include "setup_engine/install_worker.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {
constexpr UINT IDS_SEARCHING = 186;
constexpr UINT kBackgroundBitmap = 147;
// Devices that just joined the network need a moment before they answer.
constexpr DWORD kSearchDelayMs = 6000;
// The bar fills over the longest the page can wait: the delay, then the
// search's ceiling.
constexpr LONG kLongestWaitSeconds = (kSearchDelayMs + kSearchCeilingMs) / 1000;
} // namespace

CDlg_SearchNetPrint::CDlg_SearchNetPrint(CDlg_MainManage* frame)
    : CPicturePage(IDD_SEARCH_NET, frame), m_stopSearch(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CDlg_SearchNetPrint::~CDlg_SearchNetPrint() {
    // The wizard is closing: the worker leaves its wait or the search at once.
    SetEvent(m_stopSearch);
    if (m_worker.joinable())
        m_worker.join();
    CloseHandle(m_stopSearch);
}

const classlib::MessageMap* CDlg_SearchNetPrint::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_SHOWWINDOW, &CDlg_SearchNetPrint::OnShowWindow),
        classlib::Message(WM_TIMER, &CDlg_SearchNetPrint::OnTimer),
        classlib::Message(WM_INSTALL_NOTIFY, &CDlg_SearchNetPrint::OnSearchNotify),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_SearchNetPrint::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL CDlg_SearchNetPrint::OnInitDialog() {
    CPicturePage::OnInitDialog();
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
    }
    m_label.SubclassDlgItem(IDC_SEARCH_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_SEARCH_LABEL), IDS_SEARCHING}};
    SetControlTexts(texts, std::size(texts));
    SetTimer(m_hWnd, kTimerId, 1000, nullptr);
    HWND bar = GetDlgItem(IDC_SEARCH_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    return TRUE;
}

LRESULT CDlg_SearchNetPrint::OnShowWindow(WPARAM shown, LPARAM) {
    if (shown && !m_worker.joinable()) {
        m_progress = 0;
        SendMessageW(GetDlgItem(IDC_SEARCH_PROGRESS), PBM_SETPOS, 0, 0);
        HWND page = m_hWnd;
        CDlg_MainManage* frame = m_pMainManage;
        HANDLE stop = m_stopSearch;
        ResetEvent(stop);
        m_worker = std::thread([page, frame, stop] {
            if (WaitForSingleObject(stop, kSearchDelayMs) != WAIT_TIMEOUT)
                return;
            frame->SearchNetPrinters(stop);
            if (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT)
                PostMessageW(page, WM_INSTALL_NOTIFY, 0, 0);
        });
    }
    return Default();
}

LRESULT CDlg_SearchNetPrint::OnTimer(WPARAM, LPARAM) {
    Default();
    m_progress = std::min(m_progress + 1, kLongestWaitSeconds);
    SendMessageW(GetDlgItem(IDC_SEARCH_PROGRESS), PBM_SETPOS,
                 static_cast<WPARAM>(m_progress * 100 / kLongestWaitSeconds), 0);
    return 0;
}

LRESULT CDlg_SearchNetPrint::OnSearchNotify(WPARAM code, LPARAM) {
    if (code != 0)
        return 0;
    if (m_worker.joinable())
        m_worker.join();
    ShowWindow(m_hWnd, SW_HIDE);
    m_pMainManage->m_state = WIZ_NETLIST;
    HWND frame = m_pMainManage->GetSafeHwnd();
    ShowWindow(frame, SW_HIDE);
    Sleep(1);
    ShowWindow(frame, SW_SHOW);
    m_pMainManage->ShowNetPrintInfo();
    return 0;
}
