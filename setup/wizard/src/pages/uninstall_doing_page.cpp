#include "setup_wizard/pages/uninstall_doing_page.h"

#include <iterator>

#include "platform/controls.h"
#include "setup_engine/uninstall_worker.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/unistall_main_manage.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;
constexpr UINT kStatusText = 310;

} // namespace

CDlg_UinstallDoing::CDlg_UinstallDoing(CDlg_UnistallMainManage* frame) : CUninstallPage(IDD_UNINSTALL_DOING, frame) {}

CDlg_UinstallDoing::~CDlg_UinstallDoing() {
    if (m_worker.joinable())
        m_worker.join();
}

const classlib::MessageMap* CDlg_UinstallDoing::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_UNINSTALL_NOTIFY, &CDlg_UinstallDoing::OnUninstallNotify),
    };
    static const classlib::MessageMap map{CUninstallPage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_UinstallDoing::OnInitDialog() {
    CDlg_UnistallMainManage& frame = *m_pUnistallManage;
    {
        BitmapModuleScope pictures(frame.BitmapLibrary(), frame.m_bitmapFlag);
        m_background.Load(kBackgroundBitmap);
    }
    m_status.SubclassDlgItem(IDC_UNINSTALL_DOING_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_UNINSTALL_DOING_LABEL), kStatusText}};
    SetControlTexts(texts, std::size(texts));
    HWND bar = GetDlgItem(IDC_UNINSTALL_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETPOS, 0, 0);

    // The worker gets its own copy of the choices and talks to the page only
    // by posted messages; the frame refuses to close while it runs.
    UninstallRequest request;
    request.deleteAll = frame.m_deleteAll != 0;
    request.printerToDelete = frame.m_printerToDelete;
    request.driverToDelete = frame.m_driverToDelete;
    request.sameDriverCount = frame.m_sameDriverCount;
    request.models = frame.m_models;
    HWND page = m_hWnd;
    m_worker = std::thread([page, request = std::move(request)]() mutable {
        UninstallWorker worker(std::move(request), [page](WPARAM wParam, LPARAM lParam) {
            PostMessageW(page, WM_UNINSTALL_NOTIFY, wParam, lParam);
        });
        worker.Run();
    });
    return TRUE;
}

LRESULT CDlg_UinstallDoing::OnUninstallNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam == kUninstallProgress) {
        SendMessageW(GetDlgItem(IDC_UNINSTALL_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
    } else if (wParam == kUninstallDone) {
        if (m_worker.joinable())
            m_worker.join();
        ShowWindow(m_hWnd, SW_HIDE);
        m_pUnistallManage->m_state = UNI_COMPLETE;
        m_pUnistallManage->ShowUnistallComplete();
    }
    return 0;
}
