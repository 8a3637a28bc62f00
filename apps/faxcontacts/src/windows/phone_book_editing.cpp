// Editing the phone book from the address book window: the entry and group
// dialogs, deleting entries, the context menu, and adding the typed number.
#include "app_resources.h"
#include "command_line.h"
#include "windows/entry_dialog.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "windows/group_dialogs.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "platform/controls.h"

void CFaxContactsDlg::OnPhoneBookAdd() {
    CAddItemDlg dialog(this);
    if (dialog.DoModal() != IDCANCEL)
        MarkModified();
}

void CFaxContactsDlg::OnPhoneBookDelete() {
    if (m_phoneList.SelectedCount() == 0) {
        ShowMessageTip(IDS_SELECT_IN_PHONEBOOK, IDS_CAPTION_DELETE, FALSE);
        return;
    }
    // Only the OK button deletes: Esc keeps the entries as Cancel does.
    if (ShowMessageTip(IDS_DELETE_NUMBERS_ASK, IDS_CAPTION_DELETE, TRUE) != kTipOk)
        return;
    for (int row = m_phoneList.NextSelected(); row >= 0; row = m_phoneList.NextSelected()) {
        DeletePhoneEntry(ReadDecimalField(m_phoneList.Text(row, 0)), m_phoneList.Text(row, 1), m_phoneList.Text(row, 2));
        m_phoneList.DeleteRow(row);
    }
    MarkModified();
}

void CFaxContactsDlg::OnPhoneBookModify() {
    if (m_phoneList.Count() == 0)
        return;
    int row = m_phoneList.NextSelected();
    if (row < 0) {
        ShowMessageTip(IDS_SELECT_IN_PHONEBOOK, IDS_CAPTION_MODIFY, FALSE);
        return;
    }
    std::vector<std::u16string> before = m_phoneList.RowTexts(row);
    before.resize(4);
    CAddItemDlg dialog(this, before[0], before[1], before[2], before[3]);
    if (dialog.DoModal() == IDCANCEL)
        return;
    std::vector<std::u16string> after = {dialog.m_strNumber, dialog.m_strName, dialog.m_strFax, dialog.m_strGroups};
    for (int column = 0; column < 4; ++column)
        m_phoneList.SetText(row, column, after[static_cast<std::size_t>(column)]);
    if (after != before) {
        m_bModified = 1;
        UpdateControlState(kStateWrite);
    }
}

void CFaxContactsDlg::OnPhoneListDoubleClick(NMHDR*, LRESULT*) { OnPhoneBookModify(); }

void CFaxContactsDlg::OnPhoneListRightClick(NMHDR* header, LRESULT*) {
    if (m_phoneList.SelectedCount() == 0)
        return;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_CHANGE_GROUPS, LoadFaxString(IDS_CAPTION_CHANGE_GROUPS).c_str());
    POINT cursor = reinterpret_cast<NMITEMACTIVATE*>(header)->ptAction;
    ClientToScreen(header->hwndFrom, &cursor);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CFaxContactsDlg::OnChangeGroups() {
    CModifyGroupDlg dialog(m_hWnd, m_phoneList);
    dialog.DoModal();
    m_bModified = 1;
    UpdateControlState(kStateWrite);
}

void CFaxContactsDlg::OnManageGroups() {
    CGroupSetDlg dialog(this);
    dialog.DoModal();
}

void CFaxContactsDlg::OnAddToPhoneBook() {
    if (!m_bPhoneBookRead) {
        if (!m_bPhoneBookShown)
            TogglePhoneBookPanel();
        ShowMessageTip(IDS_READ_PHONEBOOK_FIRST, IDS_CAPTION_ADD, FALSE);
        return;
    }
    std::u16string name = ItemText(IDC_NAME_BOX);
    name.erase(0, std::min(name.size(), name.find_first_not_of(u" \t")));
    int number = FindFreeSpeedDial();
    if (number == -1) {
        ShowMessageTip(IDS_PHONEBOOK_FULL, IDS_CAPTION_ADD, FALSE);
        return;
    }
    AddPhoneEntry(number, name, ItemText(IDC_FAX_NUMBER_BOX), UngroupedName());
    RefreshPhoneBookList();
    MarkModified();
}
