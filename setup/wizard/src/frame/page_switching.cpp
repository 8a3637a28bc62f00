// The frame's pages: the first page, the switchers that create a page on
// first use and fit the frame around it, and the model preselection.
#include "platform/controls.h"
#include "platform/format.h"
#include "platform/window.h"
#include "setup_engine/setup_config.h"
#include "setup_engine/system_checks.h"
#include "setup_engine/usb_printers.h"
#include "setup_ids.h"
#include "setup_wizard/frame_pages.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/pages/ask_wifi_page.h"
#include "setup_wizard/pages/install_complete_page.h"
#include "setup_wizard/pages/install_for_all_page.h"
#include "setup_wizard/pages/install_page.h"
#include "setup_wizard/pages/net_print_info_page.h"
#include "setup_wizard/pages/search_net_print_page.h"
#include "setup_wizard/pages/usb_only_page.h"
#include "setup_wizard/pages/wifi_config_page.h"

namespace {

template <class Page> Page& PageOnce(std::unique_ptr<Page>& slot, CDlg_MainManage* frame) {
    if (!slot) {
        slot = std::make_unique<Page>(frame);
        slot->CreatePage();
    }
    return *slot;
}

} // namespace

void CDlg_MainManage::ChooseFirstPage() {
    m_context.models = ReadConfiguredModels();
    std::vector<UsbPrinter> printers;
    EnumUsbPrinters(printers);
    if (printers.size() == 1 && IsUsbOnlyModel(printers.front().modelName, m_context.models)) {
        m_state = WIZ_USBONLY;
        // The page shows the printer it was opened for.
        SetChosenModel(m_context, printers.front().modelName);
        SetChosenUsbPort(m_context, printers.front().portName);
        FitAndShowPage(PageOnce(m_pOnlyUsb, this));
        return;
    }
    m_state = WIZ_MAIN;
    ShowInstallForAll();
    if (printers.empty())
        return;
    for (const UsbPrinter& printer : printers)
        if (std::u16string_view(printer.modelName) != printers.front().modelName)
            return;
    SelectConnectedModel(printers.front().modelName, printers.front().portName, true);
}

void CDlg_MainManage::SelectConnectedModel(const std::u16string& model, const std::u16string& port, bool atStart) {
    HWND combo = m_pInstallForAll->GetDlgItem(IDC_PRINTER);
    const LRESULT item = SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(model.c_str()));
    if (item != CB_ERR) {
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        m_pInstallForAll->OnModelChanged(!atStart);
    }
    SetChosenUsbPort(m_context, port);
}

void CDlg_MainManage::EnableCloseItem(bool enabled) { EnableFrameCloseItem(m_hWnd, enabled); }

void CDlg_MainManage::FitFrameToPage(HWND page) { ::FitFrameToPage(m_hWnd, page); }

void CDlg_MainManage::FitAndShowPage(CDialog& page) { FitAndShowPageIn(m_hWnd, page.GetSafeHwnd()); }

void CDlg_MainManage::ShowInstallForAll() {
    EnableCloseItem(true);
    FitAndShowPage(PageOnce(m_pInstallForAll, this));
}

void CDlg_MainManage::ShowSearchNetPrint() {
    EnableCloseItem(false);
    FitAndShowPage(PageOnce(m_pSearchNetPrint, this));
}

void CDlg_MainManage::ShowWificonfig() {
    EnableCloseItem(false);
    m_pWificonfig.reset();
    FitAndShowPage(PageOnce(m_pWificonfig, this));
}

void CDlg_MainManage::ShowNetPrintInfo() {
    EnableCloseItem(true);
    FitAndShowPage(PageOnce(m_pNetPrintInfo, this));
}

void CDlg_MainManage::ShowInstall() {
    EnableCloseItem(false);
    FitAndShowPage(PageOnce(m_pInstall, this));
}

void CDlg_MainManage::ShowInstallComplete() {
    EnableCloseItem(true);
    FitAndShowPage(PageOnce(m_pInstallComplete, this));
}

void CDlg_MainManage::ShowAskWifi() { FitAndShowPage(PageOnce(m_pAskWifi, this)); }
