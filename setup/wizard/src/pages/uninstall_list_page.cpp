#include "setup_wizard/pages/uninstall_list_page.h"

#include <array>
#include <iterator>

#include "platform/controls.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_engine/setup_config.h"
#include "setup_ids.h"
#include "setup_wizard/control_texts.h"
#include "setup_wizard/list_columns.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/page_key_filter.h"
#include "setup_wizard/unistall_main_manage.h"

namespace {

constexpr UINT kBackgroundBitmap = 153;
constexpr UINT kQueueColumnText = 194;
constexpr UINT kPortColumnText = 235;
constexpr int kQueueColumnWidth = 210;
constexpr int kPortColumnWidth = 140;

void InsertColumn(HWND list, int index, UINT textId, int width) {
    WCHAR text[kConfigTextChars] = {};
    LoadLangString(textId, text);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = width;
    column.pszText = text;
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void InsertRow(HWND list, int row, const UninstallPrinter& printer) {
    std::u16string queue = printer.queueName, port = printer.portName;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = queue.data();
    const auto index = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    item.iItem = index;
    item.iSubItem = 1;
    item.pszText = port.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

} // namespace

CDlg_Unistall::CDlg_Unistall(CDlg_UnistallMainManage* frame) : CUninstallPage(IDD_UNINSTALL, frame) {}

const classlib::MessageMap* CDlg_Unistall::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_DELETE_ONE, &CDlg_Unistall::OnDeleteOne),
        classlib::Notify(NM_CLICK, IDC_UNINSTALL_LIST, &CDlg_Unistall::OnListClick),
    };
    static const classlib::MessageMap map{CUninstallPage::ClassMessageMap(), entries};
    return &map;
}

BOOL CDlg_Unistall::PreTranslateMessage(MSG* msg) {
    if (IsFilteredPageMessage(*msg, kUninstallListKeySet))
        return TRUE;
    return CPicturePage::PreTranslateMessage(msg);
}

BOOL CDlg_Unistall::OnInitDialog() {
    {
        BitmapModuleScope pictures(m_pUnistallManage->BitmapLibrary(), m_pUnistallManage->m_bitmapFlag);
        m_background.Load(kBackgroundBitmap);
        m_deleteAll.SubclassDlgItem(IDOK, m_hWnd);
        m_deleteAll.SetSkin();
        m_exit.SubclassDlgItem(IDCANCEL, m_hWnd);
        m_exit.SetSkin();
        m_deleteOne.SubclassDlgItem(IDC_DELETE_ONE, m_hWnd);
        m_deleteOne.SetSkin();
    }
    m_introduction.SubclassDlgItem(IDC_UNINSTALL_LABEL, m_hWnd);
    const ControlText texts[] = {{GetDlgItem(IDC_UNINSTALL_LABEL), 239},
                                 {GetDlgItem(IDOK), 177},
                                 {GetDlgItem(IDC_DELETE_ONE), 176},
                                 {GetDlgItem(IDCANCEL), 160}};
    SetControlTexts(texts, std::size(texts));

    HWND list = GetDlgItem(IDC_UNINSTALL_LIST);
    InsertColumn(list, 0, kQueueColumnText, kQueueColumnWidth);
    InsertColumn(list, 1, kPortColumnText, kPortColumnWidth);
    SetFocus(list);
    m_printers = CollectPrinters(m_pUnistallManage->m_models);
    EnableWindow(GetDlgItem(IDC_DELETE_ONE), FALSE);
    for (std::size_t n = 0; n < m_printers.size(); ++n)
        InsertRow(list, static_cast<int>(n), m_printers[n]);
    // The printer's and the fax queue's names differ only at their end.
    FitColumns(list, std::array{kQueueColumnWidth, kPortColumnWidth});
    return FALSE; // the focus is on the list
}

void CDlg_Unistall::OnListClick(NMHDR*, LRESULT* result) {
    HWND list = GetDlgItem(IDC_UNINSTALL_LIST);
    const auto selected = static_cast<std::size_t>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
    EnableWindow(GetDlgItem(IDC_DELETE_ONE), CanDeleteOne(m_printers.size(), selected) ? TRUE : FALSE);
    *result = 0;
}

void CDlg_Unistall::OnOK() {
    m_pUnistallManage->m_deleteAll = 1;
    ProceedToUninstall();
}

void CDlg_Unistall::OnDeleteOne() {
    HWND list = GetDlgItem(IDC_UNINSTALL_LIST);
    const auto row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0)
        return;
    WCHAR queue[MAX_PATH] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = queue;
    item.cchTextMax = MAX_PATH;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    CDlg_UnistallMainManage& frame = *m_pUnistallManage;
    frame.m_deleteAll = 0;
    frame.m_printerToDelete = queue;
    frame.m_driverToDelete = DriverOfQueue(m_printers, frame.m_printerToDelete);
    frame.m_sameDriverCount = SameDriverCount(m_printers, frame.m_driverToDelete);
    ProceedToUninstall();
}

void CDlg_Unistall::OnCancel() { PostMessageW(m_pUnistallManage->GetSafeHwnd(), WM_CLOSE, 0, 0); }

void CDlg_Unistall::ProceedToUninstall() {
    CDlg_UnistallMainManage& frame = *m_pUnistallManage;
    if (const UINT refusal = UninstallRefusal(m_printers, frame.m_deleteAll != 0, frame.m_printerToDelete)) {
        frame.UninstallMessageBox(refusal, MB_OK);
        return;
    }
    ShowWindow(m_hWnd, SW_HIDE);
    frame.m_state = UNI_DOING;
    frame.ShowUinstallDoing();
}
