#include "windows/entry_dialog.h"

#include <climits>

#include "app_resources.h"
#include "command_line.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "windows/group_texts.h"
#include "help_context.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "platform/controls.h"
#include "platform/format.h"

namespace {

constexpr int kTextLimit = 32;

void AddComboItem(HWND combo, const std::u16string& text) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

} // namespace

CAddItemDlg::CAddItemDlg(CFaxContactsDlg* mainWindow)
    : CFaxDialog(IDD_ADD_ITEM, mainWindow->m_hWnd, kHelpEntryDialog), m_pMainWindow(mainWindow) {}

CAddItemDlg::CAddItemDlg(CFaxContactsDlg* mainWindow, std::u16string number, std::u16string name,
                         std::u16string fax, std::u16string groups)
    : CAddItemDlg(mainWindow) {
    m_strNumber = std::move(number);
    m_strName = std::move(name);
    m_strFax = std::move(fax);
    m_strGroups = std::move(groups);
    m_bModifyMode = 1;
}

const classlib::MessageMap* CAddItemDlg::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(CBN_SELCHANGE, IDC_ITEM_GROUP, &CAddItemDlg::OnGroupChanged),
        classlib::Notify(LVN_COLUMNCLICK, IDC_ITEM_GROUP_LIST, &CAddItemDlg::OnCheckListHeader),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

UINT CAddItemDlg::Caption() const { return m_bModifyMode ? IDS_CAPTION_MODIFY : IDS_CAPTION_ADD; }

BOOL CAddItemDlg::OnInitDialog() {
    SetDlgItemTextW(m_hWnd, IDC_ITEM_NAME, m_strName.c_str());
    SetDlgItemTextW(m_hWnd, IDC_ITEM_FAX, m_strFax.c_str());

    HWND numbers = GetDlgItem(IDC_ITEM_SPEED_DIAL);
    if (m_bModifyMode) {
        AddComboItem(numbers, m_strNumber);
        EnableWindow(numbers, FALSE);
    }
    for (int number = 1; number <= kMaxSpeedDials; ++number) {
        bool taken = false;
        for (const Tag_PhoneInfo& entry : g_arrPhoneInfo)
            taken = taken || entry.number == number;
        if (!taken)
            AddComboItem(numbers, platform::Format(u"%d", number));
    }
    SendMessageW(numbers, CB_SETCURSEL, 0, 0);

    HWND groups = GetDlgItem(IDC_ITEM_GROUP);
    AddComboItem(groups, UngroupedName());
    AddComboItem(groups, LoadFaxString(IDS_NEW_GROUP));
    for (const Tag_GroupInfo& group : g_arrGroupInfo)
        AddComboItem(groups, PhoneText(group.name));
    SendMessageW(groups, CB_SETCURSEL, 0, 0);

    if (m_bModifyMode) {
        SetWindowTextW(m_hWnd, LoadFaxString(IDS_CAPTION_MODIFY).c_str());
        ShowWindow(groups, SW_HIDE);
        m_groups.Attach(GetDlgItem(IDC_ITEM_GROUP_LIST));
        ShowWindow(m_groups.m_hWnd, SW_SHOW);
        m_groups.AddColumn(LoadFaxString(IDS_COLUMN_SELECT_ALL), 40);
        m_groups.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_ID), 0);
        m_groups.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_NAME), 110);
        m_groups.SetStyle(true);
        int number = ReadDecimalField(m_strNumber);
        for (const Tag_GroupInfo& group : g_arrGroupInfo) {
            int row = m_groups.AppendRow({u"", platform::Format(u"%d", group.id), PhoneText(group.name)});
            m_groups.SetChecked(row, IsGroupMember(group, number));
        }
        m_strOldNumber = m_strNumber;
        m_strOldName = m_strName;
        m_strOldFax = m_strFax;
    }
    BindEdit(m_name, IDC_ITEM_NAME, kNameFilter, kTextLimit, IDS_TIP_NAME);
    BindEdit(m_newGroup, IDC_ITEM_NEW_GROUP, kNameFilter, kTextLimit, IDS_TIP_NAME);
    BindEdit(m_fax, IDC_ITEM_FAX, kNumberFilter, kTextLimit, IDS_TIP_FAX_NUMBER);
    return TRUE;
}

void CAddItemDlg::OnGroupChanged() {
    bool newGroup = SendMessageW(GetDlgItem(IDC_ITEM_GROUP), CB_GETCURSEL, 0, 0) == 1;
    ShowItem(IDC_ITEM_NEW_GROUP_LABEL, newGroup);
    ShowItem(IDC_ITEM_NEW_GROUP, newGroup);
}

void CAddItemDlg::OnCheckListHeader(NMHDR* header, LRESULT*) {
    if (reinterpret_cast<NMLISTVIEW*>(header)->iSubItem == 0)
        ToggleAllChecks(m_groups, INT_MAX);
}

void CAddItemDlg::OnOK() {
    m_strName = ItemText(IDC_ITEM_NAME);
    m_strName.erase(0, std::min(m_strName.size(), m_strName.find_first_not_of(u" \t")));
    m_strFax = ItemText(IDC_ITEM_FAX);
    std::u16string number = ComboSelection(IDC_ITEM_SPEED_DIAL);
    if (number.empty()) {
        ShowMessageTip(IDS_PHONEBOOK_FULL, Caption(), FALSE);
        return;
    }
    m_strNumber = number;
    if (m_strName.empty()) {
        ShowMessageTip(IDS_NAME_EMPTY, Caption(), FALSE);
        return;
    }
    if (m_strFax.empty()) {
        ShowMessageTip(IDS_FAX_EMPTY, Caption(), FALSE);
        return;
    }
    if (m_bModifyMode) {
        ApplyEntryChanges();
        EndDialog(IDOK);
        return;
    }
    HWND groups = GetDlgItem(IDC_ITEM_GROUP);
    std::u16string group = ComboSelection(IDC_ITEM_GROUP);
    if (group == LoadFaxString(IDS_NEW_GROUP)) {
        group = ItemText(IDC_ITEM_NEW_GROUP);
        if (group.empty()) {
            ShowMessageTip(IDS_GROUP_NAME_EMPTY, Caption(), FALSE);
            return;
        }
        if (!GroupExists(group)) {
            if (!m_pMainWindow->AddGroup(group))
                return;
            AddComboItem(groups, group);
        }
        LRESULT item = SendMessageW(groups, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(group.c_str()));
        SendMessageW(groups, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        ShowItem(IDC_ITEM_NEW_GROUP_LABEL, false);
        ShowItem(IDC_ITEM_NEW_GROUP, false);
    }
    AddPhoneEntry(ReadDecimalField(m_strNumber), m_strName, m_strFax, group);
    m_pMainWindow->RefreshPhoneBookList();
    EndDialog(IDOK);
}

void CAddItemDlg::ApplyEntryChanges() {
    int number = ReadDecimalField(m_strNumber);
    int oldNumber = ReadDecimalField(m_strOldNumber);
    if (number != oldNumber)
        RemoveFromAllGroups(oldNumber);
    int showOnce = 1;
    m_strGroups = ApplyCheckedGroups(m_groups, number, showOnce);
    for (Tag_PhoneInfo& entry : g_arrPhoneInfo) {
        if (entry.number == oldNumber) {
            StorePhoneText(entry.name, m_strName);
            StorePhoneText(entry.fax, m_strFax);
            entry.number = number;
            break;
        }
    }
}
