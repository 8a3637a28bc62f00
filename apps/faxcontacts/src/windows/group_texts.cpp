#include "windows/group_texts.h"

#include <algorithm>

#include "windows/report_list.h"

bool IsGroupMember(const Tag_GroupInfo& group, int number) {
    return number > 0 && std::find(std::begin(group.members), std::end(group.members), number) != std::end(group.members);
}

std::vector<std::u16string> GroupNamesOf(int number) {
    std::vector<std::u16string> names;
    for (const Tag_GroupInfo& group : g_arrGroupInfo)
        if (IsGroupMember(group, number))
            names.push_back(PhoneText(group.name));
    return names;
}

std::u16string GroupsText(const std::vector<std::u16string>& names) {
    std::u16string text;
    for (const std::u16string& name : names)
        text += name + u"\\";
    while (!text.empty() && text.back() == u'\\')
        text.pop_back();
    return text.empty() ? UngroupedName() : text;
}

void ToggleAllChecks(ReportList& list, int limit) {
    int rows = std::min(list.Count(), limit);
    if (rows <= 0)
        return;
    bool check = !list.IsChecked(0);
    for (int row = 0; row < rows; ++row)
        list.SetChecked(row, check);
}

std::u16string ApplyCheckedGroups(ReportList& list, int number, int& showOnce) {
    std::vector<std::u16string> joined;
    for (int row = 0, n = list.Count(); row < n; ++row) {
        bool checked = list.IsChecked(row);
        std::u16string name = list.Text(row, 2);
        if (SetGroupMembership(name, number, checked ? 1 : 0, showOnce) == 1 && checked)
            joined.push_back(name);
    }
    return GroupsText(joined);
}
