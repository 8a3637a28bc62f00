#include "setup_wizard/pages/install_for_all_page.h"

#include <iterator>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/dialogs.h"
#include "setup_engine/usb_printers.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/install_methods.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/wifi_status.h"

namespace {

constexpr UINT kBackgroundBitmap = 148;
// Picture controls and their bitmaps: USB, wired, wireless, one-step wireless.
constexpr struct {
    int control;
    UINT bitmap;
} kMethodPictures[] = {
    {IDC_ICON_USB, 145}, {IDC_ICON_WIRED, 144}, {IDC_ICON_WIRELESS, 146}, {IDC_ICON_ONE_KEY, 12010}};
constexpr int kTransparentTexts[] = {IDC_DESC_USB,       IDC_DESC_WIRED,    IDC_DESC_WIRELESS,
                                     IDC_LABEL_LANGUAGE, IDC_LABEL_PRINTER, IDC_LABEL_TYPE};
constexpr int kMethodRadios[] = {IDC_METHOD_USB, IDC_METHOD_ONE_KEY, IDC_METHOD_WIRED, IDC_METHOD_WIRELESS};
constexpr int kUsbGroup[] = {IDC_DESC_USB, IDC_METHOD_USB, IDC_ICON_USB};
constexpr int kWiredGroup[] = {IDC_DESC_WIRED, IDC_METHOD_WIRED, IDC_ICON_WIRED};
constexpr int kWirelessGroups[] = {IDC_DESC_WIRELESS, IDC_METHOD_WIRELESS, IDC_ICON_WIRELESS,
                                   IDC_METHOD_ONE_KEY, IDC_ICON_ONE_KEY,   IDC_DESC_ONE_KEY};
constexpr UINT kModelChars = 200; // the chosen model keeps 199 characters

std::u16string ComboText(HWND combo) {
    WCHAR text[kModelChars] = {};
    GetWindowTextW(combo, text, kModelChars);
    return text;
}

} // namespace

CDlg_InstallForAll::CDlg_InstallForAll(CDlg_MainManage* frame) : CPicturePage(IDD_INSTALL_FOR_ALL, frame) {}

const classlib::MessageMap* CDlg_InstallForAll::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(CBN_SELCHANGE, IDC_LANGUAGE, &CDlg_InstallForAll::OnLanguageChanged),
        classlib::Command(CBN_SELCHANGE, IDC_PRINTER, &CDlg_InstallForAll::OnModelSelChange),
        classlib::Command(BN_CLICKED, IDC_AGREE, &CDlg_InstallForAll::OnAgreeClicked),
        classlib::Command(BN_CLICKED, IDC_INSTALL, &CDlg_InstallForAll::OnInstall),
        classlib::Notify(NM_CLICK, IDC_GUIDE_LINK, &CDlg_InstallForAll::OnGuideLink),
        classlib::Notify(NM_RETURN, IDC_GUIDE_LINK, &CDlg_InstallForAll::OnGuideLink),
        classlib::Notify(NM_CLICK, IDC_MAIN_LICENCE_LINK, &CDlg_InstallForAll::OnLicenceLink),
        classlib::Notify(NM_RETURN, IDC_MAIN_LICENCE_LINK, &CDlg_InstallForAll::OnLicenceLink),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_InstallForAll::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kMainPageKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

// The template places descriptions and pictures between the radio buttons,
// so the group is read and set by its ids, in method order.
void CDlg_InstallForAll::DoDataExchange(CDataExchange* dx) {
    if (dx->m_bSaveAndValidate) {
        m_installMethod = -1;
        for (int n = 0; n < static_cast<int>(std::size(kMethodRadios)); ++n)
            if (IsDlgButtonChecked(m_hWnd, kMethodRadios[n]) == BST_CHECKED && m_installMethod < 0)
                m_installMethod = n;
        return;
    }
    for (int n = 0; n < static_cast<int>(std::size(kMethodRadios)); ++n)
        CheckDlgButton(m_hWnd, kMethodRadios[n], n == m_installMethod ? BST_CHECKED : BST_UNCHECKED);
}

void CDlg_InstallForAll::LoadPictures() {
    BitmapModuleScope pictures(*m_pMainManage);
    for (std::size_t n = 0; n < std::size(kMethodPictures); ++n) {
        m_methodPictures[n].Load(kMethodPictures[n].bitmap);
        SendMessageW(GetDlgItem(kMethodPictures[n].control), STM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(m_methodPictures[n].Handle()));
    }
    m_background.Load(kBackgroundBitmap);
    if (m_install.SubclassDlgItem(IDC_INSTALL, m_hWnd))
        m_install.SetSkin();
}

BOOL CDlg_InstallForAll::OnInitDialog() {
    LoadPictures();
    for (int id : kTransparentTexts) {
        auto text = std::make_unique<CStaticTrans>();
        if (text->SubclassDlgItem(id, m_hWnd))
            m_texts.push_back(std::move(text));
    }

    m_languageIndex = FillLanguageCombo(*m_pMainManage, GetDlgItem(IDC_LANGUAGE));

    HWND models = GetDlgItem(IDC_PRINTER);
    for (const ModelEntry& entry : m_pMainManage->m_context.models)
        SendMessageW(models, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
    SendMessageW(models, CB_SETCURSEL, 0, 0);
    m_modelIndex = static_cast<int>(SendMessageW(models, CB_GETCURSEL, 0, 0));

    ReadWifiConnection();
    OnModelChanged();
    CheckDlgButton(m_hWnd, IDC_AGREE, BST_CHECKED);

    const ControlText texts[] = {
        {GetDlgItem(IDC_METHOD_USB), 225},      {GetDlgItem(IDC_METHOD_ONE_KEY), 253},
        {GetDlgItem(IDC_METHOD_WIRED), 227},    {GetDlgItem(IDC_METHOD_WIRELESS), 229},
        {GetDlgItem(IDC_DESC_USB), 226},        {GetDlgItem(IDC_DESC_WIRED), 228},
        {GetDlgItem(IDC_DESC_WIRELESS), 230},   {GetDlgItem(IDC_DESC_ONE_KEY), 254},
        {GetDlgItem(IDC_LABEL_LANGUAGE), 167},  {GetDlgItem(IDC_LABEL_PRINTER), 163},
        {GetDlgItem(IDC_LABEL_TYPE), 224},      {GetDlgItem(IDC_GUIDE_LINK), 184},
        {GetDlgItem(IDC_MAIN_LICENCE_LINK), 179}, {GetDlgItem(IDC_INSTALL), 165},
    };
    SetControlTexts(texts, std::size(texts));
    return TRUE;
}

void CDlg_InstallForAll::ReadWifiConnection() {
    m_pMainManage->m_wifiConnected = GetConnectedWlanProfile().empty() ? 0 : 1;
}

void CDlg_InstallForAll::OnModelChanged(bool askAdapter) {
    m_installMethod = METHOD_USB;
    const std::u16string model = ComboText(GetDlgItem(IDC_PRINTER));
    if (askAdapter)
        m_wirelessAdapter = HasWirelessAdapter() != 0;
    const MethodGroups groups = DecideMethodGroups(m_pMainManage->m_context.models, model, m_wirelessAdapter);
    auto show = [this](const auto& ids, bool visible) {
        for (int id : ids)
            ShowWindow(GetDlgItem(id), visible ? SW_SHOW : SW_HIDE);
    };
    show(kUsbGroup, groups.usb);
    show(kWiredGroup, groups.wired);
    show(kWirelessGroups, groups.wireless);
    m_installMethod = groups.method;
    UpdateData(FALSE);
}

void CDlg_InstallForAll::OnModelSelChange() {
    const int index = static_cast<int>(SendMessageW(GetDlgItem(IDC_PRINTER), CB_GETCURSEL, 0, 0));
    if (index == m_modelIndex)
        return;
    m_modelIndex = index;
    OnModelChanged();
}

void CDlg_InstallForAll::OnLanguageChanged() {
    RestartIfLanguageChanged(*m_pMainManage, GetDlgItem(IDC_LANGUAGE), m_languageIndex);
}

void CDlg_InstallForAll::OnAgreeClicked() {
    EnableWindow(GetDlgItem(IDC_INSTALL), IsDlgButtonChecked(m_hWnd, IDC_AGREE) == BST_CHECKED);
}

void CDlg_InstallForAll::OnGuideLink(NMHDR*, LRESULT*) { m_pMainManage->ShowUserGuide(); }

void CDlg_InstallForAll::OnLicenceLink(NMHDR*, LRESULT*) { m_pMainManage->ShowLicence(); }

void CDlg_InstallForAll::OnInstall() {
    UpdateData(TRUE);
    CDlg_MainManage& frame = *m_pMainManage;
    SetChosenModel(frame.m_context, ComboText(GetDlgItem(IDC_PRINTER)));
    if (!frame.CheckBeforeInstall())
        return;
    frame.m_context.modelConnected = 0;
    std::vector<UsbPrinter> printers;
    EnumUsbPrinters(printers);
    ReadWifiConnection();
    bool chosenConnected = false;
    for (const UsbPrinter& printer : printers)
        if (std::u16string_view(printer.modelName) == frame.m_context.chosenModel)
            chosenConnected = true;

    // The page hides itself, the frame takes the step and shows its page.
    auto moveOn = [&](DWORD connection, WizardState state, void (CDlg_MainManage::*show)()) {
        ShowWindow(m_hWnd, SW_HIDE);
        frame.m_context.connectionType = connection;
        frame.m_state = state;
        (frame.*show)();
    };
    switch (m_installMethod) {
    case METHOD_USB:
        if (chosenConnected)
            frame.m_context.modelConnected = 1;
        else if (frame.WizardMessageBox(197, MB_YESNO) == IDNO)
            return;
        moveOn(CONN_USB, WIZ_INSTALLING, &CDlg_MainManage::ShowInstall);
        break;
    case METHOD_ONE_STEP_WIRELESS:
        if (!chosenConnected) {
            frame.WizardMessageBox(250, MB_OK);
            return;
        }
        if (!frame.m_wifiConnected) {
            frame.WizardMessageBox(251, MB_OK);
            return;
        }
        moveOn(CONN_NET, WIZ_WIFICONFIG, &CDlg_MainManage::ShowWificonfig);
        break;
    case METHOD_WIRED:
        OutputDebugStringW(u"Checking the network");
        moveOn(CONN_NET, WIZ_SEARCH, &CDlg_MainManage::ShowSearchNetPrint);
        break;
    case METHOD_WIRELESS:
        moveOn(CONN_NET, WIZ_ASKWIFI, &CDlg_MainManage::ShowAskWifi);
        break;
    default:
        break;
    }
}
