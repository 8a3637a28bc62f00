#include "setup_wizard/pages/usb_only_page.h"

#include <iterator>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "setup_engine/usb_printers.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"

namespace {

constexpr UINT kBackgroundBitmap = 147;

} // namespace

COnlyUsbInsatllDlg::COnlyUsbInsatllDlg(CDlg_MainManage* frame) : CPicturePage(IDD_ONLY_USB, frame) {}

const classlib::MessageMap* COnlyUsbInsatllDlg::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(CBN_SELCHANGE, IDC_LANGUAGE, &COnlyUsbInsatllDlg::OnLanguageChanged),
        classlib::Command(BN_CLICKED, IDC_AGREE, &COnlyUsbInsatllDlg::OnAgreeClicked),
        classlib::Command(BN_CLICKED, IDC_INSTALL, &COnlyUsbInsatllDlg::OnInstall),
        classlib::Notify(NM_CLICK, IDC_GUIDE_LINK, &COnlyUsbInsatllDlg::OnGuideLink),
        classlib::Notify(NM_RETURN, IDC_GUIDE_LINK, &COnlyUsbInsatllDlg::OnGuideLink),
        classlib::Notify(NM_CLICK, IDC_LICENCE_LINK, &COnlyUsbInsatllDlg::OnLicenceLink),
        classlib::Notify(NM_RETURN, IDC_LICENCE_LINK, &COnlyUsbInsatllDlg::OnLicenceLink),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL COnlyUsbInsatllDlg::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kUsbOnlyKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL COnlyUsbInsatllDlg::OnInitDialog() {
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
        if (m_install.SubclassDlgItem(IDC_INSTALL, m_hWnd))
            m_install.SetSkin();
    }
    m_label.SubclassDlgItem(IDC_USB_MODEL, m_hWnd);
    m_languageIndex = FillLanguageCombo(*m_pMainManage, GetDlgItem(IDC_LANGUAGE));
    const ControlText texts[] = {
        {GetDlgItem(IDC_USB_MODEL), 167},
        {GetDlgItem(IDC_GUIDE_LINK), 184},
        {GetDlgItem(IDC_LICENCE_LINK), 179},
        {GetDlgItem(IDC_INSTALL), 165},
    };
    SetControlTexts(texts, std::size(texts));
    CheckDlgButton(m_hWnd, IDC_AGREE, BST_CHECKED);
    return TRUE;
}

void COnlyUsbInsatllDlg::OnLanguageChanged() {
    RestartIfLanguageChanged(*m_pMainManage, GetDlgItem(IDC_LANGUAGE), m_languageIndex);
}

void COnlyUsbInsatllDlg::OnAgreeClicked() {
    EnableWindow(GetDlgItem(IDC_INSTALL), IsDlgButtonChecked(m_hWnd, IDC_AGREE) == BST_CHECKED);
}

void COnlyUsbInsatllDlg::OnGuideLink(NMHDR*, LRESULT*) { m_pMainManage->ShowUserGuide(); }

void COnlyUsbInsatllDlg::OnLicenceLink(NMHDR*, LRESULT*) { m_pMainManage->ShowLicence(); }

void COnlyUsbInsatllDlg::OnInstall() {
    CDlg_MainManage& frame = *m_pMainManage;
    if (!frame.CheckBeforeInstall())
        return;
    std::vector<UsbPrinter> printers;
    EnumUsbPrinters(printers);
    frame.m_context.modelConnected = 0;
    for (const UsbPrinter& printer : printers)
        if (std::u16string_view(printer.modelName) == frame.m_context.chosenModel)
            frame.m_context.modelConnected = 1;
    if (!frame.m_context.modelConnected && frame.WizardMessageBox(197, MB_YESNO) == IDNO)
        return;
    ShowWindow(m_hWnd, SW_HIDE);
    frame.m_context.connectionType = CONN_USB;
    frame.m_state = WIZ_INSTALLING;
    frame.ShowInstall();
}
