// The phone-book model: limits, free numbers and ids, membership.
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"

using namespace contacts_test;

namespace {

class PhoneBookTest : public ContactsTest {
protected:
    // Each number n becomes an ungrouped entry named "N" plus n with fax "555", so number 5 is
    // stored as "N5"; later DeletePhoneEntry calls depend on that name.
    static void AddEntries(std::initializer_list<int> numbers) {
        for (int n : numbers)
            AddPhoneEntry(n, u"N" + platform::ToUtf16(std::to_string(n)), u"555", UngroupedName());
    }
    // Returns only the first three member slots, enough for these tests; an emptied slot reads as
    // 0 and keeps its place.
    static std::vector<int> Members(std::u16string_view group) {
        const Tag_GroupInfo& g = g_arrGroupInfo.at(static_cast<std::size_t>(FindGroupIndex(group)));
        return std::vector<int>(std::begin(g.members), std::begin(g.members) + 3);
    }
    // memberCount counts filled slots, not the highest slot used: the slots {3, 0, 7} give 2.
    static int Count(std::u16string_view group) {
        return g_arrGroupInfo.at(static_cast<std::size_t>(FindGroupIndex(group))).memberCount;
    }
    // Records the text and caption of every message window the model shows.
    void ExpectMessage(UINT textId, UINT captionId) {
        // Runs when the model's message window waits for the user. It records the text and
        // caption, checks them against the expected strings, then presses OK so the model's call
        // can return.
        user_.WhenDialogWaits([=, this](HWND dialog) {
            shown_.push_back({platform::TestUser::Text(GetDlgItem(dialog, IDC_TIP_TEXT)),
                              platform::TestUser::Text(dialog)});
            EXPECT_EQ(shown_.back().first, LoadFaxString(textId));
            EXPECT_EQ(shown_.back().second, LoadFaxString(captionId));
            user_.Click(GetDlgItem(dialog, IDC_TIP_OK));
        });
    }

    platform::TestUser user_;
    std::vector<std::pair<std::u16string, std::u16string>> shown_;
};

// FindFreeSpeedDial gives the lowest unused number from 1 up: with 1, 2 and 4 taken it gives 3,
// and with none free it gives -1.
TEST_F(PhoneBookTest, FreeSpeedDialsAndAFullBook) {
    EXPECT_EQ(FindFreeSpeedDial(), 1);
    AddEntries({1, 2, 4});
    EXPECT_EQ(FindFreeSpeedDial(), 3);
    Tag_PhoneInfo record = g_arrPhoneInfo.front();
    // A searched count of 0 always appends. Copies of the first record fill 3 to kMaxSpeedDials,
    // skipping 4, which is already taken; the 200 entries that result fill every number.
    for (record.number = 3; record.number <= kMaxSpeedDials; ++record.number)
        if (record.number != 4)
            StorePhoneEntry(record, 0);
    EXPECT_EQ(g_arrPhoneInfo.size(), 200u);
    EXPECT_EQ(FindFreeSpeedDial(), -1);
}

// AddGroup returns 1 when it adds a group.
TEST_F(PhoneBookTest, GroupIdsAndTheEleventhGroup) {
    for (auto name : {u"A", u"B", u"C", u"D"})
        ASSERT_EQ(AddGroup(name), 1);
    DeleteGroup(u"C");
    // Deleting C leaves D with id 4. E then takes the freed id 3, so a new group takes a free id
    // below the highest id in use.
    EXPECT_EQ(FindGroupId(u"D"), 4);
    ASSERT_EQ(AddGroup(u"E"), 1);
    EXPECT_EQ(FindGroupId(u"E"), 3);
    for (auto name : {u"F", u"G", u"H", u"I", u"J", u"K"})
        ASSERT_EQ(AddGroup(name), 1);
    ASSERT_EQ(g_arrGroupInfo.size(), 10u);
    // The eleventh group is refused: AddGroup returns 0, shows one message, and adds nothing.
    ExpectMessage(IDS_GROUPS_FULL, IDS_CAPTION_ADD);
    EXPECT_EQ(AddGroup(u"L"), 0);
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_EQ(g_arrGroupInfo.size(), 10u);
    EXPECT_EQ(GroupExists(u"L"), 0);
}

TEST_F(PhoneBookTest, MembershipHolesAndRepeats) {
    AddGroup(u"Office");
    AddEntries({3, 5, 7});
    // once is passed by reference, so the model can clear it after showing a message.
    int once = 1;
    for (int n : {3, 5, 7})
        EXPECT_EQ(SetGroupMembership(u"Office", n, 1, once), 1);
    EXPECT_EQ(SetGroupMembership(u"Office", 5, 1, once), 1); // already a member: nothing changes
    EXPECT_EQ(Count(u"Office"), 3);
    DeletePhoneEntry(5, u"N5", u"555");
    // Deleting entry 5 clears its slot in place, so 7 stays in the third slot.
    EXPECT_EQ(Members(u"Office"), (std::vector<int>{3, 0, 7}));
    EXPECT_EQ(Count(u"Office"), 2);
    AddEntries({9});
    SetGroupMembership(u"Office", 9, 1, once);
    // The new member 9 fills the hole left by 5 instead of being added after 7.
    EXPECT_EQ(Members(u"Office"), (std::vector<int>{3, 9, 7}));
    EXPECT_EQ(Count(u"Office"), 3);
    // Removing a number that is not a member counts as done.
    EXPECT_EQ(SetGroupMembership(u"Office", 100, 0, once), 1);
    EXPECT_EQ(SetGroupMembership(u"Office", 3, 0, once), 1);
    EXPECT_EQ(Members(u"Office"), (std::vector<int>{0, 9, 7}));
    // The ungrouped name is no group.
    EXPECT_EQ(SetGroupMembership(UngroupedName(), 7, 0, once), 1);
    EXPECT_EQ(Count(u"Office"), 2);
}

TEST_F(PhoneBookTest, FullGroupShowsItsMessageOnce) {
    AddGroup(u"Full");
    int once = 1;
    for (int n = 1; n <= kMaxGroupMembers; ++n)
        ASSERT_EQ(SetGroupMembership(u"Full", n, 1, once), 1);
    ExpectMessage(IDS_GROUP_MEMBERS_FULL, IDS_CAPTION_CHANGE_GROUPS);
    // Once kMaxGroupMembers slots are filled, adding fails with 0. The first failure shows the
    // message and sets once to 0, so the second failure shows nothing.
    EXPECT_EQ(SetGroupMembership(u"Full", 150, 1, once), 0);
    EXPECT_EQ(SetGroupMembership(u"Full", 151, 1, once), 0);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
    // An entry added to the full group is added all the same.
    ExpectMessage(IDS_GROUP_MEMBERS_FULL, IDS_CAPTION_CHANGE_GROUPS);
    AddPhoneEntry(160, u"Late", u"1", u"Full");
    EXPECT_EQ(g_arrPhoneInfo.back().number, 160);
    // The count stays at 99, the full size, while the entry itself is still stored.
    EXPECT_EQ(Count(u"Full"), 99);
}

TEST_F(PhoneBookTest, ExactNamesAndStoredTexts) {
    AddGroup(u"Team");
    AddPhoneEntry(1, u"Anna Berg", u"+1-555", u"Team");
    // Entries and groups match names case by case, so "anna berg" removes nothing and "team" is
    // not found.
    DeletePhoneEntry(1, u"anna berg", u"+1-555"); // differs in case: stays
    EXPECT_EQ(g_arrPhoneInfo.size(), 1u);
    EXPECT_EQ(GroupExists(u"team"), 0);
    RenameGroup(u"Team", u"Crew");
    // Renaming keeps the group's id and its members.
    EXPECT_EQ(FindGroupId(u"Crew"), 1);
    EXPECT_EQ(Members(u"Crew")[0], 1);
    DeleteGroup(u"Crew");
    EXPECT_EQ(g_arrPhoneInfo.size(), 1u); // members stay in the book
    // Texts are cut to 32 characters.
    AddPhoneEntry(2, std::u16string(40, u'n'), std::u16string(33, u'1'), UngroupedName());
    EXPECT_EQ(PhoneText(g_arrPhoneInfo.back().name), std::u16string(32, u'n'));
    EXPECT_EQ(PhoneText(g_arrPhoneInfo.back().fax), std::u16string(32, u'1'));
    // A device record replaces the first entry of its number within the searched count.
    Tag_PhoneInfo record;
    record.number = 2;
    StorePhoneText(record.name, u"Device");
    StorePhoneEntry(record, 0);
    EXPECT_EQ(g_arrPhoneInfo.size(), 3u);
    // With a searched count of 2, only indexes 0 and 1 are searched. The entry with number 2 at
    // index 1 is replaced, and the size stays 3.
    StorePhoneEntry(record, 2);
    EXPECT_EQ(g_arrPhoneInfo.size(), 3u);
    EXPECT_EQ(PhoneText(g_arrPhoneInfo[1].name), u"Device");
}

TEST_F(PhoneBookTest, GroupFilterListFollowsAddAndDelete) {
    HWND owner = CreateWindowExW(0, WC_COMBOBOXW, u"", CBS_DROPDOWNLIST, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(owner, nullptr);
    SendMessageW(owner, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"All"));
    // Each added group is appended to the owner's list after the existing "All" item.
    AddGroup(u"Sales", owner);
    AddGroup(u"All", owner);
    EXPECT_EQ(platform::TestUser::Items(owner), (std::vector<std::u16string>{u"All", u"Sales", u"All"}));
    // Item 0 is skipped, so the group "All" at index 2 is the one removed.
    DeleteGroup(u"All", owner); // the first item is not searched
    EXPECT_EQ(platform::TestUser::Items(owner), (std::vector<std::u16string>{u"All", u"Sales"}));
    DestroyWindow(owner);
}

} // namespace
