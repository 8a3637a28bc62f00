#include "phone_book/phone_book.h"

#include <algorithm>
#include <cstring>

#include "app_resources.h"
#include "faxcontacts_resource_ids.h"
#include "windows/message_tip.h"
#include "platform/codepages.h"
#include "platform/controls.h"

std::vector<Tag_PhoneInfo> g_arrPhoneInfo;
std::vector<Tag_GroupInfo> g_arrGroupInfo;

namespace {

Tag_GroupInfo* FindGroup(std::u16string_view groupName) {
    auto it = std::find_if(g_arrGroupInfo.begin(), g_arrGroupInfo.end(),
                           [&](const Tag_GroupInfo& g) { return PhoneText(g.name) == groupName; });
    return it == g_arrGroupInfo.end() ? nullptr : &*it;
}

bool SpeedDialTaken(int number) {
    return std::any_of(g_arrPhoneInfo.begin(), g_arrPhoneInfo.end(),
                       [&](const Tag_PhoneInfo& p) { return p.number == number; });
}

bool GroupIdTaken(int id) {
    return std::any_of(g_arrGroupInfo.begin(), g_arrGroupInfo.end(),
                       [&](const Tag_GroupInfo& g) { return g.id == id; });
}

} // namespace

void ResetPhoneBook() {
    g_arrPhoneInfo.clear();
    g_arrGroupInfo.clear();
}

void StorePhoneText(char (&field)[kPhoneTextBytes + 1], std::u16string_view text) {
    text = text.substr(0, kPhoneTextBytes);
    std::string ansi = platform::WideToAnsi(text);
    // Only texts from the device can hold wider characters.
    while (ansi.size() > kPhoneTextBytes && !text.empty()) {
        text.remove_suffix(1);
        ansi = platform::WideToAnsi(text);
    }
    std::memset(field, 0, sizeof field);
    std::memcpy(field, ansi.data(), std::min(ansi.size(), kPhoneTextBytes));
}

std::u16string PhoneText(const char (&field)[kPhoneTextBytes + 1]) {
    return platform::AnsiToWide(std::string_view(field, strnlen(field, kPhoneTextBytes)));
}

std::u16string UngroupedName() { return LoadFaxString(IDS_UNGROUPED); }

int FindFreeSpeedDial() {
    for (int number = 1; number <= kMaxSpeedDials; ++number)
        if (!SpeedDialTaken(number))
            return number;
    return -1;
}

void AddPhoneEntry(int number, std::u16string_view name, std::u16string_view fax, std::u16string_view groupName) {
    Tag_PhoneInfo entry;
    entry.number = number;
    StorePhoneText(entry.name, name);
    StorePhoneText(entry.fax, fax);
    g_arrPhoneInfo.push_back(entry);
    int showOnce = 1;
    SetGroupMembership(groupName, number, 1, showOnce);
}

void StorePhoneEntry(const Tag_PhoneInfo& record, int searchCount) {
    int n = std::min(searchCount, static_cast<int>(g_arrPhoneInfo.size()));
    for (int i = 0; i < n; ++i) {
        if (g_arrPhoneInfo[static_cast<std::size_t>(i)].number == record.number) {
            g_arrPhoneInfo[static_cast<std::size_t>(i)] = record;
            return;
        }
    }
    g_arrPhoneInfo.push_back(record);
}

void DeletePhoneEntry(int number, std::u16string_view name, std::u16string_view fax) {
    auto it = std::find_if(g_arrPhoneInfo.begin(), g_arrPhoneInfo.end(), [&](const Tag_PhoneInfo& p) {
        return p.number == number && PhoneText(p.name) == name && PhoneText(p.fax) == fax;
    });
    if (it == g_arrPhoneInfo.end())
        return;
    g_arrPhoneInfo.erase(it);
    RemoveFromAllGroups(number);
}

void RemoveFromAllGroups(int number) {
    for (Tag_GroupInfo& group : g_arrGroupInfo) {
        for (std::uint8_t& member : group.members) {
            if (member != 0 && member == number) {
                member = 0;
                --group.memberCount;
            }
        }
    }
}

int SetGroupMembership(std::u16string_view groupName, int number, int add, int& showOnce) {
    if (groupName == UngroupedName())
        return 1;
    Tag_GroupInfo* group = FindGroup(groupName);
    if (group == nullptr)
        return 1; // callers name only existing groups
    std::uint8_t* begin = std::begin(group->members);
    std::uint8_t* end = std::end(group->members);
    std::uint8_t* held = number == 0 ? end : std::find(begin, end, static_cast<std::uint8_t>(number));
    if (add) {
        if (held != end)
            return 1;
        if (group->memberCount >= kMaxGroupMembers) {
            if (showOnce) {
                ShowMessageTip(IDS_GROUP_MEMBERS_FULL, IDS_CAPTION_CHANGE_GROUPS, FALSE);
                showOnce = 0;
            }
            return 0;
        }
        std::uint8_t* slot = std::find(begin, end, 0);
        if (slot == end)
            return 0; // cannot happen while the count is right
        *slot = static_cast<std::uint8_t>(number);
        ++group->memberCount;
        return 1;
    }
    if (held != end) {
        *held = 0;
        --group->memberCount;
    }
    return 1;
}

int FindFreeGroupId() {
    for (int id = 1; id <= kMaxGroups; ++id)
        if (!GroupIdTaken(id))
            return id;
    ShowMessageTip(IDS_GROUPS_FULL, IDS_CAPTION_ADD, FALSE);
    return -1;
}

int AddGroup(std::u16string_view groupName, HWND groupFilter) {
    Tag_GroupInfo group;
    StorePhoneText(group.name, groupName);
    int id = FindFreeGroupId();
    if (id == -1)
        return 0;
    group.id = static_cast<std::uint8_t>(id);
    g_arrGroupInfo.push_back(group);
    if (groupFilter) {
        std::u16string name(groupName);
        SendMessageW(groupFilter, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    return 1;
}

void DeleteGroup(std::u16string_view groupName, HWND groupFilter) {
    auto it = std::find_if(g_arrGroupInfo.begin(), g_arrGroupInfo.end(),
                           [&](const Tag_GroupInfo& g) { return PhoneText(g.name) == groupName; });
    if (it == g_arrGroupInfo.end())
        return;
    g_arrGroupInfo.erase(it);
    if (groupFilter) {
        std::u16string name(groupName);
        // The search starts after the first item, the "all groups" entry.
        LRESULT item = SendMessageW(groupFilter, CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (item != CB_ERR)
            SendMessageW(groupFilter, CB_DELETESTRING, static_cast<WPARAM>(item), 0);
    }
}

void RenameGroup(std::u16string_view oldName, std::u16string_view newName) {
    if (Tag_GroupInfo* group = FindGroup(oldName))
        StorePhoneText(group->name, newName);
}

int FindGroupIndex(std::u16string_view groupName) {
    Tag_GroupInfo* group = FindGroup(groupName);
    return group ? static_cast<int>(group - g_arrGroupInfo.data()) : -1;
}

int FindGroupId(std::u16string_view groupName) {
    Tag_GroupInfo* group = FindGroup(groupName);
    return group ? group->id : -1;
}

int GroupExists(std::u16string_view groupName) { return FindGroup(groupName) ? 1 : 0; }
