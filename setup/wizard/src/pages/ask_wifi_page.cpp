#include "setup_wizard/pages/ask_wifi_page.h"

#include <atomic>
#include <iterator>
#include <thread>

#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/sync.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {

constexpr UINT kBackgroundBitmap = 153;
constexpr int kSetUpOnly = 0; // the tool's mode on this page

} // namespace

Dlg_AskShowWIFI::Dlg_AskShowWIFI(CDlg_MainManage* frame) : CPicturePage(IDD_ASK_WIFI, frame) {}

const classlib::MessageMap* Dlg_AskShowWIFI::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_WIFI_BACK, &Dlg_AskShowWIFI::OnBnClickedBack),
        classlib::Command(BN_CLICKED, IDC_WIFI_NEXT, &Dlg_AskShowWIFI::OnBnClickedNext),
        classlib::Command(BN_CLICKED, IDC_WIFI_CANCEL, &Dlg_AskShowWIFI::OnBnClickedCancel),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

void Dlg_AskShowWIFI::DoDataExchange(CDataExchange* dx) {
    if (dx->m_bSaveAndValidate) {
        m_choice = IsDlgButtonChecked(m_hWnd, IDC_WIFI_NO) == BST_CHECKED ? 1 : 0;
        return;
    }
    CheckDlgButton(m_hWnd, IDC_WIFI_YES, m_choice == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_WIFI_NO, m_choice == 1 ? BST_CHECKED : BST_UNCHECKED);
}

BOOL Dlg_AskShowWIFI::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL Dlg_AskShowWIFI::OnInitDialog() {
    CPicturePage::OnInitDialog();
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
        for (auto [button, id] : {std::pair{&m_back, IDC_WIFI_BACK}, {&m_next, IDC_WIFI_NEXT},
                                  {&m_cancel, IDC_WIFI_CANCEL}}) {
            button->SubclassDlgItem(id, m_hWnd);
            button->SetSkin();
        }
    }
    m_text.SubclassDlgItem(IDC_WIFI_ASK_LABEL, m_hWnd);
    const ControlText texts[] = {
        {GetDlgItem(IDC_WIFI_ASK_LABEL), 312}, {GetDlgItem(IDC_WIFI_YES), 313},
        {GetDlgItem(IDC_WIFI_NO), 314},        {GetDlgItem(IDC_WIFI_BACK), 159},
        {GetDlgItem(IDC_WIFI_NEXT), 158},      {GetDlgItem(IDC_WIFI_CANCEL), 160},
    };
    SetControlTexts(texts, std::size(texts));
    return TRUE;
}

void Dlg_AskShowWIFI::OnBnClickedBack() {
    ShowWindow(m_hWnd, SW_HIDE);
    m_pMainManage->m_state = WIZ_MAIN;
    m_pMainManage->ShowInstallForAll();
}

void Dlg_AskShowWIFI::OnBnClickedNext() {
    UpdateData(TRUE);
    if (m_choice == 1) {
        ShowWindow(m_hWnd, SW_HIDE);
        m_pMainManage->m_state = WIZ_SEARCH;
        m_pMainManage->ShowSearchNetPrint();
        return;
    }
    RunToolWithFrameHidden();
}

void Dlg_AskShowWIFI::OnBnClickedCancel() { PostMessageW(m_pMainManage->GetSafeHwnd(), WM_CLOSE, 0, 0); }

void Dlg_AskShowWIFI::RunToolWithFrameHidden() {
    const InstallContext& context = m_pMainManage->m_context;
    // A tool that cannot start leaves the page as it is.
    if (!LaunchWifiTool(m_tool, context.chosenModel, context.languageName, kSetUpOnly))
        return;
    HWND frame = m_pMainManage->GetSafeHwnd();
    ShowWindow(frame, SW_HIDE);
    WaitForProcessDispatching(m_tool.process);
    ShowWindow(frame, SW_SHOW);
    // A page is a child window: the wizard it belongs to comes to the front.
    if (!SetForegroundWindow(m_hWnd))
        SetForegroundWindow(frame);
    m_tool.Close();
}

void WaitForProcessDispatching(HANDLE process) {
    // A watcher waits for the process and wakes the message loop; the
    // thread keeps handling its messages (paint, posts, sends) meanwhile.
    const DWORD threadId = GetCurrentThreadId();
    std::atomic<bool> ended = false;
    std::thread watcher([&] {
        WaitForSingleObject(process, INFINITE);
        ended = true;
        PostThreadMessageW(threadId, WM_NULL, 0, 0);
    });
    MSG msg{};
    while (!ended) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // Leave the quit for the loop that owns it, after the tool.
            watcher.join();
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (got < 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    watcher.join();
}
