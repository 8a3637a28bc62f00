// The frame's life and its messages: construction, start, closing, keys,
// devices and moving.
#include "setup_wizard/main_manage.h"

#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/devices.h"
#include "platform/format.h"
#include "platform/known_folders.h"
#include "platform/libraries.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/message_box.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/usb_printers.h"
#include "setup_ids.h"
#include "setup_wizard/frame_icon.h"
#include "setup_wizard/frame_pages.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/pages/agreement_dialog.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/install_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "setup_wizard/pages/wifi_config_page.h"

CDlg_MainManage::CDlg_MainManage(HWND parent, const std::u16string& language)
    : CSetupDialog(IDD_MAIN_MANAGE, parent) {
    m_hIcon = LoadFrameIcon();
    m_pHiddenAskWifi = std::make_unique<Dlg_AskShowWIFI>(nullptr);
    LoadSetupConfig();
    ReadHeadingText();
    ReadMultiFuncType();
    BuildLanguageList();
    ChooseLanguage(language);
    LoadLanguageLibrary();
    SetLanguageDisplayNames();
}

CDlg_MainManage::~CDlg_MainManage() {
    // Pages go before the frame's window and the libraries their templates came from.
    m_pOnlyUsb.reset();
    m_pInstallForAll.reset();
    m_pSearchNetPrint.reset();
    m_pNetPrintInfo.reset();
    m_pInstallComplete.reset();
    m_pInstall.reset();
    m_pAgreement.reset();
    m_pAskWifi.reset();
    m_pWificonfig.reset();
    m_pHiddenAskWifi.reset(); // after the set-up page, whose threads use it
    SetMessagePresenter(nullptr);
    FreeLibraries();
}

const classlib::MessageMap* CDlg_MainManage::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_CLOSE, &CDlg_MainManage::OnClose),
        classlib::Message(WM_DEVICECHANGE, &CDlg_MainManage::OnDeviceChange),
        classlib::Message(WM_EXITSIZEMOVE, &CDlg_MainManage::OnExitSizeMove),
        classlib::Message(WM_PAINT, &CDlg_MainManage::OnPaint),
        classlib::Message(WM_QUERYDRAGICON, &CDlg_MainManage::OnQueryDragIcon),
    };
    static const classlib::MessageMap map{CSetupDialog::ClassMessageMap(), entries};
    return &map;
}

INT_PTR CDlg_MainManage::DoModal() {
    const INT_PTR result = CSetupDialog::DoModal();
    SetMessagePresenter(nullptr);
    return result;
}

BOOL CDlg_MainManage::OnInitDialog() {
    CSetupDialog::OnInitDialog();
    SetFrameIcons(m_hWnd, m_hIcon);
    SetMessagePresenter([this](std::u16string_view text, std::u16string_view caption, UINT style) {
        return MessageBoxW(m_hWnd, std::u16string(text).c_str(), std::u16string(caption).c_str(), style);
    });
    if (!CheckSystemAndRights()) {
        SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    SetWindowText(HeadingText());
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, m_context.programFilesFolder);
    ChooseFirstPage();
    ResolveSuffix();
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

BOOL CDlg_MainManage::PreTranslateMessage(MSG* msg) {
    // Nothing of ours posts it, but any process can: it may only move the
    // ask-Wi-Fi page on, never another step.
    if (msg->message == WM_SWITCH_TO_SEARCH && m_state == WIZ_ASKWIFI && m_pAskWifi) {
        ShowWindow(m_pAskWifi->GetSafeHwnd(), SW_HIDE);
        m_context.connectionType = CONN_NET;
        m_state = WIZ_SEARCH;
        ShowSearchNetPrint();
    }
    if (IsFilteredPageMessage(*msg, kCommonKeySet))
        return TRUE;
    return CSetupDialog::PreTranslateMessage(msg);
}

LRESULT CDlg_MainManage::OnClose(WPARAM, LPARAM) {
    // The search page's worker ends at once when the page goes, and a
    // refresh is stopped here, so no search keeps the user waiting.
    if (m_state == WIZ_INSTALLING) {
        OutputDebugStringW(u"now cannot exit");
        return 0;
    }
    if (m_state != WIZ_COMPLETE && WizardMessageBox(IDS_LEAVE_INSTALL, MB_OKCANCEL) == IDCANCEL)
        return 0;
    if (m_pNetPrintInfo)
        m_pNetPrintInfo->StopRefresh();
    return Default();
}

LRESULT CDlg_MainManage::OnPaint(WPARAM, LPARAM) {
    return PaintMinimisedFrameIcon(m_hWnd, m_hIcon) ? 0 : Default();
}

LRESULT CDlg_MainManage::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

LRESULT CDlg_MainManage::OnDeviceChange(WPARAM event, LPARAM) {
    OutputDebugStringW(platform::Format(u"nEventType %x", static_cast<unsigned>(event)).c_str());
    if (event != DBT_DEVNODES_CHANGED || m_state != WIZ_MAIN || !m_pInstallForAll ||
        !IsWindowVisible(m_pInstallForAll->GetSafeHwnd()))
        return TRUE;
    std::vector<UsbPrinter> printers;
    EnumUsbPrinters(printers);
    if (!printers.empty())
        SelectConnectedModel(printers.front().modelName, printers.front().portName);
    return TRUE;
}

LRESULT CDlg_MainManage::OnExitSizeMove(WPARAM, LPARAM) {
    Default();
    OutputDebugStringW(u"OnExitSizeMove");
    if (m_state == WIZ_NETLIST && m_pNetPrintInfo)
        FitFrameToPage(m_pNetPrintInfo->GetSafeHwnd());
    return 0;
}

void CDlg_MainManage::FreeLibraries() { FreeFrameLibraries(m_hLangDll, m_hBmpDll); }
