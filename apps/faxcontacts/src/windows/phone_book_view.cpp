// The phone book list of the address book window: the item view, the group
// view with its filter, the search and sorting by a column.
#include <algorithm>

#include "app_resources.h"
#include "command_line.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "windows/group_texts.h"
#include "phone_book/phone_book.h"
#include "platform/controls.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

std::u16string Decimal(int n) { return platform::Format(u"%d", n); }

const Tag_PhoneInfo* EntryOfNumber(int number) {
    auto it = std::find_if(g_arrPhoneInfo.begin(), g_arrPhoneInfo.end(),
                           [&](const Tag_PhoneInfo& p) { return p.number == number; });
    return it == g_arrPhoneInfo.end() ? nullptr : &*it;
}

bool InAnyGroup(int number) {
    return std::any_of(g_arrGroupInfo.begin(), g_arrGroupInfo.end(),
                       [&](const Tag_GroupInfo& g) { return IsGroupMember(g, number); });
}

} // namespace

bool CFaxContactsDlg::PassesSearch(const Tag_PhoneInfo& entry) const {
    if (!m_bSearching)
        return true;
    return platform::LowerCase(PhoneText(entry.name)).find(m_strSearch) != std::u16string::npos ||
           platform::LowerCase(PhoneText(entry.fax)).find(m_strSearch) != std::u16string::npos;
}

void CFaxContactsDlg::FillPhoneBookList() {
    m_phoneList.DeleteAll();
    for (const Tag_PhoneInfo& entry : g_arrPhoneInfo) {
        if (!PassesSearch(entry))
            continue;
        m_phoneList.AppendRow({Decimal(entry.number), PhoneText(entry.name), PhoneText(entry.fax),
                               GroupsText(GroupNamesOf(entry.number))});
    }
    m_phoneList.FitColumns();
    m_phoneList.EnsureVisible(0);
    UpdateControlState(kStatePhoneBookDelete);
    UpdateControlState(kStatePhoneBookModify);
}

void CFaxContactsDlg::FillListByGroup(const std::u16string& comboText) {
    m_phoneList.DeleteAll();
    if (comboText == LoadFaxString(IDS_ALL_GROUPS)) {
        for (const Tag_GroupInfo& group : std::vector<Tag_GroupInfo>(g_arrGroupInfo))
            AppendGroupRows(PhoneText(group.name));
        AppendUngroupedRows();
    } else if (comboText == UngroupedName()) {
        AppendUngroupedRows();
    } else {
        AppendGroupRows(comboText);
    }
    m_phoneList.FitColumns();
    UpdateControlState(kStatePhoneBookDelete);
    UpdateControlState(kStatePhoneBookModify);
}

void CFaxContactsDlg::AppendGroupRows(const std::u16string& groupName) {
    int index = FindGroupIndex(groupName);
    if (index < 0)
        return;
    const Tag_GroupInfo& group = g_arrGroupInfo[static_cast<std::size_t>(index)];
    for (std::uint8_t member : group.members) {
        const Tag_PhoneInfo* entry = member ? EntryOfNumber(member) : nullptr;
        if (entry && PassesSearch(*entry))
            m_phoneList.AppendRow({Decimal(entry->number), PhoneText(entry->name), PhoneText(entry->fax), groupName});
    }
    m_phoneList.EnsureVisible(0);
}

void CFaxContactsDlg::AppendUngroupedRows() {
    std::u16string ungrouped = UngroupedName();
    for (const Tag_PhoneInfo& entry : g_arrPhoneInfo)
        if (!InAnyGroup(entry.number) && PassesSearch(entry))
            m_phoneList.AppendRow({Decimal(entry.number), PhoneText(entry.name), PhoneText(entry.fax), ungrouped});
}

void CFaxContactsDlg::FillGroupCombo() {
    HWND combo = GetDlgItem(IDC_GROUP_FILTER);
    std::u16string remembered = ComboSelection(IDC_GROUP_FILTER);
    if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR)
        remembered = LoadFaxString(IDS_ALL_GROUPS);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> items = {LoadFaxString(IDS_ALL_GROUPS), UngroupedName()};
    for (const Tag_GroupInfo& group : g_arrGroupInfo)
        items.push_back(PhoneText(group.name));
    for (const std::u16string& item : items)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    // From the second item on, then the first; a prefix, case aside.
    SendMessageW(combo, CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(remembered.c_str()));
}

void CFaxContactsDlg::RefreshPhoneBookList() {
    if (m_nViewMode == 0) {
        FillPhoneBookList();
        return;
    }
    std::u16string text = ComboSelection(IDC_GROUP_FILTER);
    if (SendMessageW(GetDlgItem(IDC_GROUP_FILTER), CB_GETCURSEL, 0, 0) == CB_ERR) {
        text = LoadFaxString(IDS_ALL_GROUPS);
        SendMessageW(GetDlgItem(IDC_GROUP_FILTER), CB_SETCURSEL, 0, 0);
    }
    FillListByGroup(text);
}

void CFaxContactsDlg::OnViewByGroup() {
    if (m_nViewMode == 1)
        return;
    m_nViewMode = 1;
    EnableItem(IDC_GROUP_FILTER, true);
    bool none = SendMessageW(GetDlgItem(IDC_GROUP_FILTER), CB_GETCURSEL, 0, 0) == CB_ERR;
    FillListByGroup(none ? LoadFaxString(IDS_ALL_GROUPS) : ComboSelection(IDC_GROUP_FILTER));
}

void CFaxContactsDlg::OnViewByItem() {
    if (m_nViewMode == 0)
        return;
    m_nViewMode = 0;
    EnableItem(IDC_GROUP_FILTER, false);
    FillPhoneBookList();
}

void CFaxContactsDlg::OnGroupFilterChanged() { FillListByGroup(ComboSelection(IDC_GROUP_FILTER)); }

void CFaxContactsDlg::OnFind() {
    std::u16string text = ItemText(IDC_SEARCH_BOX);
    std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        RefreshPhoneBookList();
        return;
    }
    text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    m_strSearch = platform::LowerCase(text);
    m_bSearching = 1;
    RefreshPhoneBookList();
    m_bSearching = 0;
}

void CFaxContactsDlg::OnPhoneListChanged(NMHDR*, LRESULT*) {
    UpdateControlState(kStatePhoneBookDelete);
    UpdateControlState(kStatePhoneBookModify);
}

void CFaxContactsDlg::OnColumnClick(NMHDR* header, LRESULT*) {
    // Each list sorts itself; only the phone book's first column holds numbers.
    auto* click = reinterpret_cast<NMLISTVIEW*>(header);
    bool phoneBook = header->idFrom == IDC_PHONEBOOK_LIST;
    SortListRows(phoneBook ? m_phoneList : m_recipients, click->iSubItem, phoneBook);
}

void SortListRows(ReportList& list, int column, bool numericFirstColumn) {
    struct Row {
        std::vector<std::u16string> texts;
        std::u16string key;
        int number = 0;
    };
    bool numeric = column == 0 && numericFirstColumn;
    std::vector<Row> rows;
    for (int row = 0, n = list.Count(); row < n; ++row) {
        Row r{list.RowTexts(row), list.Text(row, column), 0};
        if (numeric)
            r.number = ReadDecimalField(r.key);
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return numeric ? a.number < b.number : a.key < b.key;
    });
    list.DeleteAll();
    for (const Row& row : rows)
        list.AppendRow(row.texts);
}
