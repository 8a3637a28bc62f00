#include "setup_wizard/pages/install_page.h"

#include <iterator>
#include <string>

#include "platform/controls.h"
#include "platform/text.h"
#include "platform/win_errors.h"
#include "setup_engine/install_worker.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;
constexpr UINT_PTR kCreepTimer = 1;
constexpr UINT kCreepMs = 4500;

} // namespace

CDlg_Install::CDlg_Install(CDlg_MainManage* frame) : CPicturePage(IDD_INSTALL, frame) {}

CDlg_Install::~CDlg_Install() { JoinThreads(); }

const classlib::MessageMap* CDlg_Install::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_INSTALL_NOTIFY, &CDlg_Install::OnInstallNotify),
        classlib::Message(WM_TIMER, &CDlg_Install::OnTimer),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_Install::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL CDlg_Install::OnInitDialog() {
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
    }
    m_notice.SubclassDlgItem(IDC_INSTALL_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_INSTALL_GROUP), 206}, {GetDlgItem(IDC_INSTALL_LABEL), 207}};
    SetControlTexts(texts, std::size(texts));
    HWND bar = GetDlgItem(IDC_INSTALL_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    m_timer = SetTimer(m_hWnd, kCreepTimer, kCreepMs, nullptr);

    // The worker reads the frame's fields and talks to the page only by
    // posted messages; the frame refuses to close while it runs.
    m_hardwareWindows = std::thread([] { CloseNewHardwareWizards(); });
    HWND page = m_hWnd;
    InstallContext& context = m_pMainManage->m_context;
    m_worker = std::thread([page, &context] {
        InstallWorker worker(context, [page](WPARAM wParam, LPARAM lParam) {
            PostMessageW(page, WM_INSTALL_NOTIFY, wParam, lParam);
        });
        worker.doInstall();
    });
    return TRUE;
}

void CDlg_Install::ShowProgress() {
    SendMessageW(GetDlgItem(IDC_INSTALL_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(m_progress.position()), 0);
}

LRESULT CDlg_Install::OnTimer(WPARAM id, LPARAM) {
    if (id == kCreepTimer)
        m_progress.OnTimer();
    ShowProgress();
    return Default();
}

LRESULT CDlg_Install::OnInstallNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == kInstallProgress) {
        m_progress.OnReport(static_cast<int>(lParam));
        ShowProgress();
    } else if (wParam == kInstallDone) {
        KillTimer(m_hWnd, kCreepTimer);
        JoinThreads();
        ShowWindow(m_hWnd, SW_HIDE);
        m_pMainManage->m_state = WIZ_COMPLETE;
        m_pMainManage->ShowInstallComplete();
    } else if (wParam == kInstallFailed) {
        // The install took back what it copied: the page says why it
        // stopped, and the frame closes without asking.
        KillTimer(m_hWnd, kCreepTimer);
        JoinThreads();
        const std::u16string reason = InstallStopText(static_cast<DWORD>(lParam));
        SetDlgItemTextW(m_hWnd, IDC_INSTALL_LABEL, reason.c_str());
        m_pMainManage->m_state = WIZ_COMPLETE;
    }
    return 0;
}

void CDlg_Install::JoinThreads() {
    if (m_worker.joinable())
        m_worker.join();
    if (m_hardwareWindows.joinable())
        m_hardwareWindows.join();
}
