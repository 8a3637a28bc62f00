// The entry dialog and the group dialogs, opened from the address book
// window as the user opens them.
#include "main_window_fixture.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

class DialogsTest : public MainWindowTest {
protected:
    DialogsTest() { user_.Click(Item(IDC_TOGGLE_PHONEBOOK)); }
    HWND In(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    static bool Checked(HWND list, int row) {
        return SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) ==
               INDEXTOSTATEIMAGEMASK(2);
    }
    static void AlsoSelect(HWND list, int row) {
        LVITEMW item{};
        item.state = item.stateMask = LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
};

TEST_F(DialogsTest, AddDialogRefusesWhatIsMissingAndStaysOpen) {
    ReadBook({Entry(1, u"Ann", u"1"), Entry(3, u"Bob", u"3")}, {Group(1, u"A", {1})});
    const struct {
        const char* what;
        std::u16string name, fax;
        int group; // 1: new group
        UINT message;
    } cases[] = {
        {"name of blanks", u"  ", u"5", 0, IDS_NAME_EMPTY},
        {"no fax", u"Cid", u"", 0, IDS_FAX_EMPTY},
        {"new group without a name", u"Cid", u"5", 1, IDS_GROUP_NAME_EMPTY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tips_.clear();
        bool stayed = false;
        user_.WhenDialogWaits([&](HWND d) {
            EXPECT_EQ(TestUser::Items(In(d, IDC_ITEM_SPEED_DIAL)).front(), u"2");
            EXPECT_EQ(TestUser::Items(In(d, IDC_ITEM_SPEED_DIAL)).size(), 198u);
            EXPECT_EQ(TestUser::Items(In(d, IDC_ITEM_GROUP)), (std::vector<std::u16string>{u"未分组", u"新建组", u"A"}));
            user_.Type(In(d, IDC_ITEM_NAME), c.name);
            user_.Type(In(d, IDC_ITEM_FAX), c.fax);
            user_.Choose(In(d, IDC_ITEM_GROUP), c.group);
            EXPECT_EQ(TestUser::IsVisible(In(d, IDC_ITEM_NEW_GROUP)), c.group == 1);
            AnswerTips(1);
            user_.Click(In(d, IDOK));
            stayed = IsWindow(d) && IsWindowVisible(d);
            user_.PressKey(d, VK_ESCAPE);
        });
        user_.Click(Item(IDC_PHONEBOOK_ADD));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(tips_, Texts({c.message}));
        EXPECT_EQ(g_arrPhoneInfo.size(), 2u);
        EXPECT_EQ(window_.m_bModified, 0); // Cancel changes nothing
    }
}

TEST_F(DialogsTest, AddDialogWithAFullBookHasNoNumberToOffer) {
    ReadBook(NumberedEntries(199));
    g_arrPhoneInfo.push_back(Entry(200, u"Z", u"200")); // the button went grey at 200; the dialog is open already
    user_.WhenDialogWaits([&](HWND d) {
        EXPECT_TRUE(TestUser::Items(In(d, IDC_ITEM_SPEED_DIAL)).empty());
        user_.Type(In(d, IDC_ITEM_NAME), u"Ann");
        user_.Type(In(d, IDC_ITEM_FAX), u"1");
        AnswerTips(1);
        user_.Click(In(d, IDOK));
        user_.PressKey(d, VK_ESCAPE);
    });
    user_.Click(Item(IDC_PHONEBOOK_ADD));
    EXPECT_EQ(tips_, Texts({IDS_PHONEBOOK_FULL}));
}

TEST_F(DialogsTest, NewGroupOfAnExistingNameJoinsThatGroup) {
    ReadBook({Entry(1, u"Ann", u"1")}, {Group(1, u"A", {1})});
    for (auto groupName : {u"A", u"Fresh"}) {
        user_.WhenDialogWaits([&](HWND d) {
            user_.Type(In(d, IDC_ITEM_NAME), u"Bob");
            user_.Type(In(d, IDC_ITEM_FAX), u"2");
            user_.Choose(In(d, IDC_ITEM_GROUP), u"新建组");
            user_.Type(In(d, IDC_ITEM_NEW_GROUP), groupName);
            user_.Click(In(d, IDOK));
        });
        user_.Click(Item(IDC_PHONEBOOK_ADD));
    }
    ASSERT_EQ(g_arrGroupInfo.size(), 2u);
    EXPECT_EQ(g_arrGroupInfo[0].memberCount, 2);
    EXPECT_EQ(PhoneText(g_arrGroupInfo[1].name), u"Fresh");
    EXPECT_EQ(g_arrGroupInfo[1].id, 2);
    EXPECT_EQ(g_arrGroupInfo[1].members[0], 3);
    EXPECT_EQ(TestUser::Items(Item(IDC_GROUP_FILTER)).back(), u"Fresh");
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Ann|1|A", u"2|Bob|2|A", u"3|Bob|2|Fresh"}));
    EXPECT_EQ(window_.m_bModified, 1);
}

TEST_F(DialogsTest, ModifyKeepsTheNumberAndUncheckingAllGroupsLeavesNone) {
    ReadBook({Entry(7, u"Ann", u"1")}, {Group(1, u"A", {7}), Group(2, u"B", {7})});
    user_.Choose(window_.PhoneList().m_hWnd, 0);
    user_.WhenDialogWaits([&](HWND d) {
        HWND list = In(d, IDC_ITEM_GROUP_LIST);
        EXPECT_TRUE(TestUser::IsVisible(list));
        EXPECT_FALSE(TestUser::IsVisible(In(d, IDC_ITEM_GROUP)));
        EXPECT_EQ(TestUser::Text(d), u"修改");
        EXPECT_TRUE(Checked(list, 0));
        EXPECT_TRUE(Checked(list, 1));
        user_.ClickColumn(list, 0); // row 0 checked: all off
        user_.Replace(In(d, IDC_ITEM_FAX), u"99");
        user_.Click(In(d, IDOK));
    });
    user_.Click(Item(IDC_PHONEBOOK_MODIFY));
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"7|Ann|99|未分组"});
    EXPECT_EQ(g_arrPhoneInfo[0].number, 7);
    EXPECT_EQ(g_arrGroupInfo[0].memberCount + g_arrGroupInfo[1].memberCount, 0);
}

TEST_F(DialogsTest, GroupManagerAddsRenamesAndDeletes) {
    ReadBook({Entry(1, u"Ann", u"1"), Entry(2, u"Bob", u"2")},
             {Group(1, u"A", {1}), Group(2, u"B", {2}), Group(4, u"C", {1, 2})});
    user_.WhenDialogWaits([&](HWND manager) {
        HWND list = In(manager, IDC_GROUP_LIST);
        EXPECT_EQ(TestUser::Items(list), (std::vector<std::u16string>{u"1", u"2", u"4"}));
        EXPECT_FALSE(TestUser::IsEnabled(In(manager, IDC_GROUP_DELETE)));
        // Add: the new group takes the free id 3 and the checked entries.
        user_.WhenDialogWaits([&](HWND d) {
            EXPECT_EQ(TestUser::Text(d), u"添加");
            user_.Type(In(d, IDC_GROUP_NAME), u"D");
            user_.CheckItem(In(d, IDC_GROUP_LIST), 1);
            user_.Click(In(d, IDOK));
        });
        user_.Click(In(manager, IDC_GROUP_ADD));
        EXPECT_EQ(TestUser::Items(list), (std::vector<std::u16string>{u"1", u"2", u"4", u"3"}));
        // Renaming a group to its own name is no clash.
        user_.Choose(list, 0);
        user_.WhenDialogWaits([&](HWND d) {
            EXPECT_EQ(TestUser::Text(In(d, IDC_GROUP_NAME)), u"A");
            EXPECT_TRUE(Checked(In(d, IDC_GROUP_LIST), 0));
            EXPECT_FALSE(Checked(In(d, IDC_GROUP_LIST), 1));
            user_.Click(In(d, IDOK));
        });
        user_.DoubleClick(list);
        // Renaming to another group's name is refused.
        user_.Choose(list, 0);
        user_.WhenDialogWaits([&](HWND d) {
            user_.Replace(In(d, IDC_GROUP_NAME), u"B");
            AnswerTips(1);
            user_.Click(In(d, IDOK));
            user_.Replace(In(d, IDC_GROUP_NAME), u"Z");
            user_.Click(In(d, IDOK));
        });
        user_.Click(In(manager, IDC_GROUP_MODIFY));
        // Deleting two groups keeps their members in the phone book.
        user_.Choose(list, 1);
        AlsoSelect(list, 2);
        AnswerTips(1);
        user_.Click(In(manager, IDC_GROUP_DELETE));
        EXPECT_EQ(TestUser::Items(list), (std::vector<std::u16string>{u"1", u"3"}));
        user_.Click(In(manager, IDOK));
    });
    user_.Click(Item(IDC_MANAGE_GROUPS));
    EXPECT_EQ(tips_, Texts({IDS_GROUP_EXISTS, IDS_DELETE_GROUPS_ASK}));
    ASSERT_EQ(g_arrGroupInfo.size(), 2u);
    EXPECT_EQ(PhoneText(g_arrGroupInfo[0].name), u"Z");
    EXPECT_EQ(PhoneText(g_arrGroupInfo[1].name), u"D");
    EXPECT_EQ(g_arrPhoneInfo.size(), 2u);
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Ann|1|Z", u"2|Bob|2|D"}));
    EXPECT_EQ(TestUser::Items(Item(IDC_GROUP_FILTER)), (std::vector<std::u16string>{u"所有分组", u"未分组", u"Z", u"D"}));
    EXPECT_EQ(window_.m_bModified, 1);
}

TEST_F(DialogsTest, GroupManagerAddIsGreyWithTenGroups) {
    std::vector<Tag_GroupInfo> groups;
    for (int id = 1; id <= 10; ++id)
        groups.push_back(Group(id, platform::ToUtf16("G" + std::to_string(id)), {}));
    ReadBook({}, groups);
    bool addEnabled = true;
    user_.WhenDialogWaits([&](HWND d) {
        addEnabled = TestUser::IsEnabled(In(d, IDC_GROUP_ADD));
        user_.PressKey(d, VK_ESCAPE);
    });
    user_.Click(Item(IDC_MANAGE_GROUPS));
    EXPECT_FALSE(addEnabled);
}

TEST_F(DialogsTest, GroupMembersStopAtNinetyNine) {
    ReadBook(NumberedEntries(120), {Group(1, u"A", {})});
    user_.WhenDialogWaits([&](HWND manager) {
        user_.Choose(In(manager, IDC_GROUP_LIST), 0);
        user_.WhenDialogWaits([&](HWND d) {
            HWND list = In(d, IDC_GROUP_LIST);
            user_.ClickColumn(list, 0); // select all: the first 99
            EXPECT_TRUE(Checked(list, 98));
            EXPECT_FALSE(Checked(list, 99));
            user_.CheckItem(list, 100);
            AnswerTips(1);
            user_.Click(In(d, IDOK));
        });
        user_.Click(In(manager, IDC_GROUP_MODIFY));
        user_.Click(In(manager, IDOK));
    });
    user_.Click(Item(IDC_MANAGE_GROUPS));
    EXPECT_EQ(tips_, Texts({IDS_GROUP_MEMBERS_FULL}));
    EXPECT_EQ(g_arrGroupInfo[0].memberCount, 99);
    EXPECT_EQ(g_arrGroupInfo[0].members[98], 99);
}

} // namespace

namespace {

// F1 in the entry dialog opens its help page; in the group dialogs theirs.
TEST_F(DialogsTest, HelpPagesOfTheDialogs) {
    ReadBook({Entry(1, u"Ann", u"1")}, {Group(1, u"A", {1})});
    auto pressF1 = [this](HWND d) {
        HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, IDOK, GetDlgItem(d, IDOK), 0, {0, 0}};
        SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        user_.PressKey(d, VK_ESCAPE);
    };
    user_.WhenDialogWaits(pressF1);
    user_.Click(Item(IDC_PHONEBOOK_ADD));
    EXPECT_TRUE(DebugLogHas("context 6005"));
    user_.WhenDialogWaits(pressF1);
    user_.Click(Item(IDC_MANAGE_GROUPS));
    EXPECT_TRUE(DebugLogHas("context 6012"));
}

} // namespace
