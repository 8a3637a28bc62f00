#include "setup_wizard/pages/wifi_config_page.h"

#include <iterator>
#include <string>

#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "setup_engine/install_worker.h"
#include "setup_ids.h"
#include "setup_wizard/configured_printer.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/pages/ask_wifi_page.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;
constexpr UINT IDS_HINT = 206;
constexpr UINT IDS_CONFIGURING = 255;
constexpr UINT IDS_SEARCHING = 256;
constexpr UINT IDS_STILL_SEARCHING = 257;
constexpr UINT IDS_NOT_FOUND = 258;
constexpr UINT IDS_SEARCH_AGAIN = 259;
// Posted by the search thread: show the status text wParam.
constexpr UINT WM_WIFI_STATUS = WM_INSTALL_NOTIFY + 1;
constexpr int kOneStepInstall = 1; // the tool's mode on this page
constexpr DWORD kJoinDelayMs = 5000;  // a printer needs a while on its new network
constexpr DWORD kRetryDelayMs = 3000;
constexpr int kTriesPerSeries = 3;

} // namespace

Dlg_Wificonfig::Dlg_Wificonfig(CDlg_MainManage* frame)
    : CPicturePage(IDD_WIFI_CONFIG, frame), m_gate(std::make_unique<WorkerGate>()),
      m_stopSearch(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Dlg_Wificonfig::~Dlg_Wificonfig() {
    StopThreads();
    CloseHandle(m_stopSearch);
}

const classlib::MessageMap* Dlg_Wificonfig::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_SHOWWINDOW, &Dlg_Wificonfig::OnShowWindow),
        classlib::Message(WM_TIMER, &Dlg_Wificonfig::OnTimer),
        classlib::Message(WM_INSTALL_NOTIFY, &Dlg_Wificonfig::OnInstallNotify),
        classlib::Message(WM_WIFI_STATUS, &Dlg_Wificonfig::OnStatus),
        classlib::Message(WM_DESTROY, &Dlg_Wificonfig::OnDestroy),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL Dlg_Wificonfig::OnInitDialog() {
    CPicturePage::OnInitDialog();
    m_pMainManage->m_pHiddenAskWifi->m_pMainManage = m_pMainManage;
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
    }
    m_status.SubclassDlgItem(IDC_WIFI_LABEL, m_hWnd);
    OnStatus(IDS_CONFIGURING, 0);
    SetTimer(m_hWnd, kTimerId, 1000, nullptr);
    HWND bar = GetDlgItem(IDC_INSTALL_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    // A copy left running from an earlier attempt would hold the printer.
    StopRunningWifiTool();
    m_result = WifiToolResult{};
    return TRUE;
}

LRESULT Dlg_Wificonfig::OnShowWindow(WPARAM shown, LPARAM) {
    if (shown && !m_started) {
        m_started = true;
        StartTool();
    }
    return Default();
}

void Dlg_Wificonfig::StartTool() {
    SendMessageW(GetDlgItem(IDC_INSTALL_PROGRESS), PBM_SETPOS, 0, 0);
    const InstallContext& context = m_pMainManage->m_context;
    WifiToolHandles& tool = m_pMainManage->m_pHiddenAskWifi->m_tool;
    // A tool that cannot start leaves nothing to read: the zeroed result goes on.
    LaunchWifiTool(tool, context.chosenModel, context.languageName, kOneStepInstall);
    HWND page = m_hWnd;
    m_reader = std::thread([this, &tool, page] {
        if (tool.process)
            WaitForSingleObject(tool.process, INFINITE);
        if (!ReadWifiToolOutput(tool, m_result))
            PostMessageW(page, WM_INSTALL_NOTIFY, kReadFailed, 0);
        PostMessageW(page, WM_INSTALL_NOTIFY, kToolEnded, 0);
    });
    StartSearchThread(true);
}

void Dlg_Wificonfig::StartSearchThread(bool afterTool) {
    m_search = std::thread(&Dlg_Wificonfig::FindConfiguredPrinterThread, this, m_hWnd,
                           std::u16string(m_pMainManage->m_context.chosenModel), afterTool);
}

// Runs beside the page: it reads only what the page left before it let the
// thread go, and tells the page everything by posting.
void Dlg_Wificonfig::FindConfiguredPrinterThread(HWND page, std::u16string model, bool afterTool) {
    WorkerGate& gate = *m_gate;
    if (afterTool && !(gate.WaitUntilOpen() && gate.Pause(kJoinDelayMs)))
        return;
    PostMessageW(page, WM_WIFI_STATUS, IDS_SEARCHING, 0);
    if (const UINT failure = WifiToolFailureText(m_result.code)) {
        PostMessageW(page, WM_INSTALL_NOTIFY, kBackToMain, failure);
        return;
    }
    for (int attempt = 0; attempt < kTriesPerSeries; ++attempt) {
        if (gate.Stopped())
            return;
        if (FindConfiguredPrinter(m_result, model, m_records, m_found, m_stopSearch)) {
            PostMessageW(page, WM_INSTALL_NOTIFY, kPrinterFound, 0);
            return;
        }
        if (!gate.Pause(kRetryDelayMs))
            return;
        PostMessageW(page, WM_WIFI_STATUS, IDS_STILL_SEARCHING, 0);
    }
    PostMessageW(page, WM_INSTALL_NOTIFY, kNotFound, 0);
}

LRESULT Dlg_Wificonfig::OnTimer(WPARAM id, LPARAM) {
    Default();
    if (id == kTimerId && m_animating) {
        m_progress += 5;
        SendMessageW(GetDlgItem(IDC_INSTALL_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(m_progress % 105), 0);
    }
    return 0;
}

LRESULT Dlg_Wificonfig::OnStatus(WPARAM textId, LPARAM) {
    const ControlText texts[] = {{GetDlgItem(IDC_INSTALL_GROUP), IDS_HINT},
                                 {GetDlgItem(IDC_WIFI_LABEL), static_cast<UINT>(textId)}};
    SetControlTexts(texts, std::size(texts));
    return 0;
}

LRESULT Dlg_Wificonfig::OnInstallNotify(WPARAM notice, LPARAM detail) {
    switch (notice) {
    case kToolEnded:
        if (m_reader.joinable())
            m_reader.join();
        m_gate->Open();
        break;
    case kPrinterFound: {
        if (m_search.joinable())
            m_search.join();
        std::vector<NetInstallEntry>& list = m_pMainManage->m_context.netInstallList;
        list.insert(list.end(), m_found.begin(), m_found.end());
        m_found.clear();
        LeavePage(WIZ_INSTALLING);
        break;
    }
    case kBackToMain:
        if (m_search.joinable())
            m_search.join();
        if (detail != 0) {
            // The tool failed: the user learns why before the page goes.
            m_animating = false;
            m_pMainManage->WizardMessageBox(static_cast<UINT>(detail), MB_OK);
        }
        LeavePage(WIZ_MAIN);
        break;
    case kNotFound:
        if (m_search.joinable())
            m_search.join();
        if (AskSearchAgain() == 1) {
            m_animating = true;
            m_retried = true;
            StartSearchThread(false);
        }
        break;
    default: // a failed read goes on as a finished tool
        break;
    }
    return 0;
}

int Dlg_Wificonfig::AskSearchAgain() {
    m_animating = false;
    HWND page = m_hWnd;
    if (m_retried) {
        m_pMainManage->WizardMessageBox(IDS_NOT_FOUND, MB_OK);
        PostMessageW(page, WM_INSTALL_NOTIFY, kBackToMain, 0);
        return 0;
    }
    if (m_pMainManage->WizardMessageBox(IDS_SEARCH_AGAIN, MB_OKCANCEL) == IDOK)
        return 1;
    PostMessageW(page, WM_INSTALL_NOTIFY, kBackToMain, 0);
    return 0;
}

void Dlg_Wificonfig::LeavePage(LONG state) {
    KillTimer(m_hWnd, kTimerId);
    ShowWindow(m_hWnd, SW_HIDE);
    m_pMainManage->m_state = state;
    if (state == WIZ_INSTALLING)
        m_pMainManage->ShowInstall();
    else
        m_pMainManage->ShowInstallForAll();
}

LRESULT Dlg_Wificonfig::OnDestroy(WPARAM, LPARAM) {
    StopThreads();
    return Default();
}

void Dlg_Wificonfig::StopThreads() {
    m_gate->Stop();
    SetEvent(m_stopSearch);
    // The reader waits for the tool: ending it lets the reader go.
    if (m_reader.joinable()) {
        if (HANDLE process = m_pMainManage->m_pHiddenAskWifi->m_tool.process)
            TerminateProcess(process, 1);
        m_reader.join();
    }
    if (m_search.joinable())
        m_search.join();
}
