#include "setup_wizard/pages/net_print_info_page.h"

#include "platform/controls.h"
#include "platform/format.h"
#include "platform/gdi.h"
#include "setup_discovery/device_addresses.h"
#include "setup_discovery/net_port_names.h"
#include "setup_discovery/search_settings.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/printer_ports.h"
#include "setup_engine/system_checks.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/list_columns.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/pages/fresh_dialog.h"

namespace {

constexpr UINT IDS_NET_FOUND = 189;
constexpr UINT IDS_NET_BY_HAND = 190;
constexpr UINT IDS_REFRESH = 191;
constexpr UINT IDS_COLUMN_NAME = 194;
constexpr UINT IDS_COLUMN_ADDRESS = 195;
constexpr UINT IDS_COLUMN_HOST = 245;
// The columns' headings and least widths: queue name, address, host name.
constexpr UINT kColumnHeadings[] = {IDS_COLUMN_NAME, IDS_COLUMN_ADDRESS, IDS_COLUMN_HOST};
constexpr int kColumnWidths[] = {170, 90, 95};
constexpr UINT IDS_BY_HOST_NAME = 246;
constexpr UINT IDS_FIREWALL_HINT = 247;
constexpr UINT IDS_NEXT = 158;
constexpr UINT IDS_BACK = 159;
constexpr UINT IDS_EXIT = 160;
constexpr int kAddressChars = 48;
constexpr UINT kBackgroundBitmap = 153;

bool IsIPv6Text(const std::u16string& text) { return IsIPv6Address(text.c_str()) == 1; }

} // namespace

CDlg_NetPrintInfo::CDlg_NetPrintInfo(CDlg_MainManage* frame) : CPicturePage(IDD_NET_PRINT_INFO, frame) {}

const classlib::MessageMap* CDlg_NetPrintInfo::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Message(WM_SHOWWINDOW, &CDlg_NetPrintInfo::OnShowWindow),
        classlib::Command(BN_CLICKED, IDC_NET_FOUND, &CDlg_NetPrintInfo::OnModeChanged),
        classlib::Command(BN_CLICKED, IDC_NET_BY_HAND, &CDlg_NetPrintInfo::OnModeChanged),
        classlib::Command(BN_CLICKED, IDC_NET_REFRESH, &CDlg_NetPrintInfo::OnBnClickedRefresh),
        classlib::Command(BN_CLICKED, IDC_NET_BACK, &CDlg_NetPrintInfo::OnBnClickedBack),
        classlib::Command(BN_CLICKED, IDC_NET_NEXT, &CDlg_NetPrintInfo::OnBnClickedNext),
        classlib::Command(BN_CLICKED, IDC_NET_EXIT, &CDlg_NetPrintInfo::OnBnClickedExit),
        classlib::Command(EN_CHANGE, IDC_ADDRESS, &CDlg_NetPrintInfo::OnAddressChanged),
    };
    static const classlib::MessageMap map{CPicturePage::ClassMessageMap(), entries};
    return &map;
}

void CDlg_NetPrintInfo::DoDataExchange(CDataExchange* dx) {
    // The two radio buttons are not neighbours in the template, so the
    // group value is read and set by hand.
    if (dx->m_bSaveAndValidate) {
        m_mode = IsDlgButtonChecked(m_hWnd, IDC_NET_BY_HAND) == BST_CHECKED ? 1 : 0;
    } else {
        CheckDlgButton(m_hWnd, IDC_NET_FOUND, m_mode == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(m_hWnd, IDC_NET_BY_HAND, m_mode == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    DDX_Check(dx, IDC_BY_HOST_NAME, m_byHostName);
    DDX_Text(dx, IDC_ADDRESS, m_address);
}

BOOL CDlg_NetPrintInfo::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kNetListKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL CDlg_NetPrintInfo::OnInitDialog() {
    CPicturePage::OnInitDialog();
    {
        BitmapModuleScope pictures(*m_pMainManage);
        m_background.Load(kBackgroundBitmap);
        for (auto [button, id] : {std::pair{&m_refresh, IDC_NET_REFRESH}, {&m_back, IDC_NET_BACK},
                                  {&m_next, IDC_NET_NEXT}, {&m_exit, IDC_NET_EXIT}}) {
            button->SubclassDlgItem(id, m_hWnd);
            button->SetSkin();
        }
    }
    const ControlText texts[] = {
        {GetDlgItem(IDC_NET_FOUND), IDS_NET_FOUND},       {GetDlgItem(IDC_NET_BY_HAND), IDS_NET_BY_HAND},
        {GetDlgItem(IDC_BY_HOST_NAME), IDS_BY_HOST_NAME}, {GetDlgItem(IDC_NET_REFRESH), IDS_REFRESH},
        {GetDlgItem(IDC_NET_BACK), IDS_BACK},             {GetDlgItem(IDC_NET_NEXT), IDS_NEXT},
        {GetDlgItem(IDC_NET_EXIT), IDS_EXIT},
    };
    SetControlTexts(texts, std::size(texts));
    HWND list = GetDlgItem(IDC_NET_LIST);
    for (int i = 0; i < 3; ++i) {
        WCHAR heading[256] = {};
        LoadLangString(kColumnHeadings[i], heading);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = kColumnWidths[i];
        column.pszText = heading;
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    m_list.SubclassDlgItem(IDC_NET_LIST, m_hWnd);
    m_list.SetupLinks();
    SendMessageW(GetDlgItem(IDC_ADDRESS), EM_LIMITTEXT, kAddressChars, 0);
    m_initialised = 1;
    return TRUE;
}

LRESULT CDlg_NetPrintInfo::OnShowWindow(WPARAM shown, LPARAM) {
    if (shown) {
        m_mode = 0;
        UpdateData(FALSE);
        FillPrinterList();
        OnModeChanged();
        SetDlgItemTextW(m_hWnd, IDC_ADDRESS, u"");
    }
    return Default();
}

void CDlg_NetPrintInfo::FillPrinterList() {
    HWND list = m_list.GetSafeHwnd();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const std::vector<NetPrinterRecord>& records = m_pMainManage->m_records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const NetPrinterRecord& record = records[i];
        const int row = m_list.InsertLinkItem(static_cast<int>(i), record.queueName);
        const std::u16string address = record.address;
        const std::u16string link = IsIPv6Text(address) ? u"" : u"http://" + address;
        m_list.SetLinkItemText(row, 1, address.c_str(), link.c_str());
        m_list.SetLinkItemText(row, 2, record.printerName, u"");
    }
    FitColumns(list, kColumnWidths);
    HWND hostBox = GetDlgItem(IDC_BY_HOST_NAME);
    if (!records.empty() && records[0].printerName[0] == 0)
        ShowWindow(hostBox, SW_HIDE); // nothing shows it again
    // A hidden box is not ticked: Next then installs by the addresses.
    const bool boxShown = (GetWindowLongW(hostBox, GWL_STYLE) & WS_VISIBLE) != 0;
    const bool byName = boxShown && !records.empty() && !IsIPv6Text(records[0].address);
    SendMessageW(hostBox, BM_SETCHECK, byName ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!records.empty()) {
        LVITEMW tick{};
        tick.stateMask = LVIS_STATEIMAGEMASK;
        tick.state = INDEXTOSTATEIMAGEMASK(2);
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&tick));
    }
    EnableControl(IDC_NET_NEXT, !records.empty());
}

void CDlg_NetPrintInfo::OnModeChanged() {
    UpdateData(TRUE);
    const bool listMode = m_mode == 0;
    EnableControl(IDC_BY_HOST_NAME, listMode);
    EnableControl(IDC_NET_REFRESH, listMode);
    EnableControl(IDC_NET_LIST, listMode);
    EnableControl(IDC_ADDRESS, !listMode);
    if (listMode)
        EnableControl(IDC_NET_NEXT, AnyRowTicked());
    else
        OnEnChangeAddress();
}

void CDlg_NetPrintInfo::OnEnChangeAddress() {
    EnableControl(IDC_NET_NEXT, false);
    HWND edit = GetDlgItem(IDC_ADDRESS);
    SendMessageW(edit, EM_LIMITTEXT, kAddressChars, 0);
    WCHAR text[kAddressChars + 2] = {};
    GetWindowTextW(edit, text, static_cast<int>(std::size(text)));
    EnableControl(IDC_NET_NEXT, IsAcceptedPrinterAddress(text));
}

void CDlg_NetPrintInfo::OnAddressChanged() {
    // Emptying the edit on show must not take Next from a ticked list.
    if (IsDlgButtonChecked(m_hWnd, IDC_NET_BY_HAND) == BST_CHECKED)
        OnEnChangeAddress();
}

bool CDlg_NetPrintInfo::OnNotify(NMHDR* header, LRESULT* result) {
    if (header->idFrom == IDC_NET_LIST) {
        if (CListCtrlLink::ReflectNotify(reinterpret_cast<LPARAM>(header)))
            return true;
        // Ticking and unticking rows decides Next in list mode.
        if (header->code == LVN_ITEMCHANGED && m_initialised &&
            IsDlgButtonChecked(m_hWnd, IDC_NET_BY_HAND) != BST_CHECKED)
            EnableControl(IDC_NET_NEXT, AnyRowTicked());
    }
    return CPicturePage::OnNotify(header, result);
}

void CDlg_NetPrintInfo::OnBnClickedNext() {
    UpdateData(TRUE);
    InstallContext& context = m_pMainManage->m_context;
    const bool standardPorts = IsSnmpPlatform(ReadPlatformType(context.chosenModel));
    if (m_mode == 1) {
        context.netInstallList.clear();
        int counter = 0;
        const std::u16string queue = GetUniquePrinterName(context.chosenModel, counter);
        const std::u16string port = standardPorts ? GetNextTcpPortName(kNetPortBase) : u"";
        context.netInstallList.push_back(MakeNetInstallEntry(queue, m_address, port));
    } else {
        const int rows = RowCount();
        if (rows == 0) {
            EnableControl(IDC_NET_NEXT, false);
            return;
        }
        // The ports are made later, so every row counts on from one free name.
        const std::u16string nextFree = standardPorts ? GetNextTcpPortName(kNetPortBase) : u"";
        HWND list = m_list.GetSafeHwnd();
        for (int i = 0; i < rows; ++i) {
            const UINT state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
            if ((state & LVIS_STATEIMAGEMASK) != INDEXTOSTATEIMAGEMASK(2))
                continue;
            const std::u16string port = standardPorts ? NetPortNameForRow(nextFree, static_cast<std::size_t>(i)) : u"";
            // A printer that announced no usable name is installed by its address.
            std::u16string address = m_byHostName ? CellText(i, 2) : u"";
            if (address.empty())
                address = CellText(i, 1);
            context.netInstallList.push_back(MakeNetInstallEntry(CellText(i, 0), address, port));
        }
    }
    ShowWindow(m_hWnd, SW_HIDE);
    m_pMainManage->m_state = WIZ_INSTALLING;
    m_pMainManage->ShowInstall();
}

void CDlg_NetPrintInfo::OnBnClickedRefresh() {
    SendMessageW(m_list.GetSafeHwnd(), LVM_DELETEALLITEMS, 0, 0);
    CDlg_Fresh box(m_pMainManage);
    m_refreshing = &box;
    const INT_PTR result = box.DoModal();
    m_refreshing = nullptr;
    if (result != IDOK)
        return; // stopped: the wizard is closing
    FillPrinterList();
    if (RowCount() == 0)
        m_pMainManage->WizardMessageBox(IDS_FIREWALL_HINT, MB_OK);
}

void CDlg_NetPrintInfo::StopRefresh() {
    if (m_refreshing)
        m_refreshing->Stop();
}

void CDlg_NetPrintInfo::OnBnClickedBack() {
    ShowWindow(m_hWnd, SW_HIDE);
    m_pMainManage->m_state = WIZ_MAIN;
    m_pMainManage->ShowInstallForAll();
}

void CDlg_NetPrintInfo::OnBnClickedExit() { PostMessageW(m_pMainManage->GetSafeHwnd(), WM_CLOSE, 0, 0); }

bool CDlg_NetPrintInfo::AnyRowTicked() const {
    HWND list = GetDlgItem(IDC_NET_LIST);
    for (int i = 0, rows = RowCount(); i < rows; ++i) {
        const UINT state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK));
        if ((state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2))
            return true;
    }
    return false;
}

int CDlg_NetPrintInfo::RowCount() const {
    return static_cast<int>(SendMessageW(GetDlgItem(IDC_NET_LIST), LVM_GETITEMCOUNT, 0, 0));
}

std::u16string CDlg_NetPrintInfo::CellText(int row, int column) const {
    WCHAR text[kNetTextChars] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(GetDlgItem(IDC_NET_LIST), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

void CDlg_NetPrintInfo::EnableControl(int id, bool enabled) const { EnableWindow(GetDlgItem(id), enabled); }
