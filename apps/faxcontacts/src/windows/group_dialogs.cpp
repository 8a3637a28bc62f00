#include "windows/group_dialogs.h"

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

constexpr int kNameLimit = 32;

std::u16string Decimal(int n) { return platform::Format(u"%d", n); }

bool FirstColumnClicked(NMHDR* header) { return reinterpret_cast<NMLISTVIEW*>(header)->iSubItem == 0; }

} // namespace

// ---- Group manager ----------------------------------------------------------------

CGroupSetDlg::CGroupSetDlg(CFaxContactsDlg* mainWindow)
    : CFaxDialog(IDD_GROUP_SET, mainWindow->m_hWnd, kHelpGroupDialogs), m_pMainWindow(mainWindow) {}

const classlib::MessageMap* CGroupSetDlg::ClassMessageMap() {
    using T = CGroupSetDlg;
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_GROUP_ADD, &T::OnAdd),
        classlib::Command(BN_CLICKED, IDC_GROUP_DELETE, &T::OnDelete),
        classlib::Command(BN_CLICKED, IDC_GROUP_MODIFY, &T::OnModify),
        classlib::Notify(NM_DBLCLK, IDC_GROUP_LIST, &T::OnDoubleClick),
        classlib::Notify(LVN_ITEMCHANGED, IDC_GROUP_LIST, &T::OnItemChanged),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CGroupSetDlg::OnInitDialog() {
    m_list.Attach(GetDlgItem(IDC_GROUP_LIST));
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_ID), 50);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_NAME), 100);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_MEMBER_COUNT), 100);
    m_list.SetStyle(false);
    FillGroupList();
    UpdateGroupButtons();
    return TRUE;
}

void CGroupSetDlg::FillGroupList() {
    m_list.DeleteAll();
    for (const Tag_GroupInfo& group : g_arrGroupInfo)
        m_list.AppendRow({Decimal(group.id), PhoneText(group.name), Decimal(group.memberCount)});
}

void CGroupSetDlg::UpdateGroupButtons() {
    EnableItem(IDC_GROUP_ADD, g_arrGroupInfo.size() != static_cast<std::size_t>(kMaxGroups));
    EnableItem(IDC_GROUP_DELETE, m_list.SelectedCount() > 0);
    EnableItem(IDC_GROUP_MODIFY, m_list.SelectedCount() > 0);
}

void CGroupSetDlg::AfterChange() {
    FillGroupList();
    m_pMainWindow->RefreshPhoneBookList();
    m_pMainWindow->MarkModified();
    UpdateGroupButtons();
}

void CGroupSetDlg::OnAdd() {
    CGroupNameSetDlg dialog(m_pMainWindow, false);
    dialog.m_parentWindow = m_hWnd;
    if (dialog.DoModal() == IDOK)
        AfterChange();
}

void CGroupSetDlg::OnDelete() {
    std::vector<int> rows = m_list.SelectedRows();
    if (rows.empty()) {
        ShowMessageTip(IDS_SELECT_GROUP_FIRST, IDS_CAPTION_DELETE, FALSE);
        return;
    }
    if (ShowMessageTip(IDS_DELETE_GROUPS_ASK, IDS_CAPTION_DELETE, TRUE) != kTipOk)
        return;
    std::vector<std::u16string> names;
    for (int row : rows)
        names.push_back(m_list.Text(row, 1));
    for (const std::u16string& name : names)
        m_pMainWindow->DeleteGroup(name);
    AfterChange();
}

void CGroupSetDlg::OnModify() {
    int row = m_list.NextSelected();
    if (row < 0) {
        ShowMessageTip(IDS_SELECT_GROUP_FIRST, IDS_CAPTION_MODIFY, FALSE);
        return;
    }
    std::u16string oldName = m_list.Text(row, 1);
    CGroupNameSetDlg dialog(m_pMainWindow, true, oldName);
    dialog.m_parentWindow = m_hWnd;
    if (dialog.DoModal() != IDOK)
        return;
    HWND combo = m_pMainWindow->GetDlgItem(IDC_GROUP_FILTER);
    std::u16string shown = m_pMainWindow->ComboSelection(IDC_GROUP_FILTER);
    m_pMainWindow->FillGroupCombo();
    if (shown == oldName) {
        LRESULT item = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(dialog.m_strGroupName.c_str()));
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
    // The phone list shows group names: it follows the rename and the new members.
    AfterChange();
}

void CGroupSetDlg::OnDoubleClick(NMHDR*, LRESULT*) { OnModify(); }

void CGroupSetDlg::OnItemChanged(NMHDR*, LRESULT*) { UpdateGroupButtons(); }

// ---- One group's name and members -------------------------------------------------

CGroupNameSetDlg::CGroupNameSetDlg(CFaxContactsDlg* mainWindow, bool renameMode, std::u16string groupName)
    : CFaxDialog(IDD_GROUP_NAME_SET, mainWindow->m_hWnd, kHelpGroupDialogs), m_bRenameMode(renameMode ? 1 : 0),
      m_strGroupName(std::move(groupName)), m_pMainWindow(mainWindow) {}

const classlib::MessageMap* CGroupNameSetDlg::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Notify(LVN_COLUMNCLICK, IDC_GROUP_LIST, &CGroupNameSetDlg::OnHeaderClick),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

UINT CGroupNameSetDlg::Caption() const { return m_bRenameMode ? IDS_CAPTION_MODIFY : IDS_CAPTION_ADD; }

BOOL CGroupNameSetDlg::OnInitDialog() {
    BindEdit(m_name, IDC_GROUP_NAME, kNameFilter, kNameLimit, IDS_TIP_NAME);
    SetDlgItemTextW(m_hWnd, IDC_GROUP_NAME, m_strGroupName.c_str());

    m_list.Attach(GetDlgItem(IDC_GROUP_LIST));
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_SELECT_ALL), 40);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_SPEED_DIAL), 80);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_NAME), 100);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_FAX), 100);
    m_list.SetStyle(true);
    for (const Tag_PhoneInfo& entry : g_arrPhoneInfo)
        m_list.AppendRow({u"", Decimal(entry.number), PhoneText(entry.name), PhoneText(entry.fax)});
    m_list.FitColumns();
    if (m_bRenameMode) {
        SetWindowTextW(m_hWnd, LoadFaxString(IDS_CAPTION_MODIFY).c_str());
        m_strOldName = m_strGroupName;
        int index = FindGroupIndex(m_strOldName);
        for (int row = 0; index >= 0 && row < m_list.Count(); ++row)
            m_list.SetChecked(row, IsGroupMember(g_arrGroupInfo[static_cast<std::size_t>(index)],
                                                 ReadDecimalField(m_list.Text(row, 1))));
    }
    return TRUE;
}

void CGroupNameSetDlg::OnHeaderClick(NMHDR* header, LRESULT*) {
    if (FirstColumnClicked(header))
        ToggleAllChecks(m_list, kMaxGroupMembers);
}

void CGroupNameSetDlg::OnOK() {
    m_strGroupName = ItemText(IDC_GROUP_NAME);
    if (m_strGroupName.empty()) {
        ShowMessageTip(IDS_GROUP_NAME_EMPTY, Caption(), FALSE);
        return;
    }
    bool taken = GroupExists(m_strGroupName) != 0;
    if (m_bRenameMode) {
        if (m_strGroupName != m_strOldName && taken) {
            ShowMessageTip(IDS_GROUP_EXISTS, Caption(), FALSE);
            return;
        }
        RenameGroup(m_strOldName, m_strGroupName);
    } else {
        if (taken) {
            ShowMessageTip(IDS_GROUP_EXISTS, Caption(), FALSE);
            return;
        }
        if (!m_pMainWindow->AddGroup(m_strGroupName))
            return;
    }
    ApplyGroupMembers();
    EndDialog(IDOK);
}

void CGroupNameSetDlg::ApplyGroupMembers() {
    int index = FindGroupIndex(m_strGroupName);
    if (index < 0)
        return;
    Tag_GroupInfo& group = g_arrGroupInfo[static_cast<std::size_t>(index)];
    group.memberCount = 0;
    std::fill(std::begin(group.members), std::end(group.members), 0);
    for (int row = 0, n = m_list.Count(); row < n; ++row) {
        if (!m_list.IsChecked(row))
            continue;
        if (group.memberCount >= kMaxGroupMembers) {
            ShowMessageTip(IDS_GROUP_MEMBERS_FULL, Caption(), FALSE);
            return;
        }
        group.members[group.memberCount++] = static_cast<std::uint8_t>(ReadDecimalField(m_list.Text(row, 1)));
    }
}

// ---- The groups of the selected entries -------------------------------------------

CModifyGroupDlg::CModifyGroupDlg(HWND parent, ReportList& phoneList)
    : CFaxDialog(IDD_MODIFY_GROUP, parent, kHelpGroupDialogs), m_phoneList(phoneList) {}

const classlib::MessageMap* CModifyGroupDlg::ClassMessageMap() {
    static const classlib::MessageMapEntry entries[] = {
        classlib::Notify(LVN_COLUMNCLICK, IDC_GROUP_LIST, &CModifyGroupDlg::OnHeaderClick),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CModifyGroupDlg::OnInitDialog() {
    m_list.Attach(GetDlgItem(IDC_GROUP_LIST));
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_SELECT_ALL), 50);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_ID), 0);
    m_list.AddColumn(LoadFaxString(IDS_COLUMN_GROUP_NAME), 160);
    m_list.SetStyle(true);
    int first = m_phoneList.NextSelected();
    int number = first >= 0 ? ReadDecimalField(m_phoneList.Text(first, 0)) : 0;
    for (const Tag_GroupInfo& group : g_arrGroupInfo) {
        int row = m_list.AppendRow({u"", Decimal(group.id), PhoneText(group.name)});
        m_list.SetChecked(row, IsGroupMember(group, number));
    }
    return TRUE;
}

void CModifyGroupDlg::OnHeaderClick(NMHDR* header, LRESULT*) {
    if (FirstColumnClicked(header))
        ToggleAllChecks(m_list, INT_MAX);
}

void CModifyGroupDlg::OnOK() {
    int showOnce = 1;
    for (int entryRow : m_phoneList.SelectedRows()) {
        int number = ReadDecimalField(m_phoneList.Text(entryRow, 0));
        m_phoneList.SetText(entryRow, 3, ApplyCheckedGroups(m_list, number, showOnce));
    }
    EndDialog(IDOK);
}
