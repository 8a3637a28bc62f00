// The address book window: which controls are enabled when, the phone-book
// half and the topmost timer, recipients, views, search, sorting, editing
// the phone book, and how the window ends.
#include "main_window_fixture.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

// Sets text with SetWindowTextW instead of typed keys. This is how the table reaches states typing
// could not, such as a name made only of blanks, since the name filter drops a typed leading
// blank.
void SetText(HWND box, std::u16string_view text) { SetWindowTextW(box, std::u16string(text).c_str()); }

// Tests the WS_EX_TOPMOST bit of the extended style, which is the state the topmost timer
// restores.
bool Topmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Width in pixels from the window rectangle, compared against m_nNarrowWidth and m_nFullWidth.
LONG Width(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r.right - r.left;
}

// Each case gives an UpdateControlState code, the control that code is expected to set, a setup
// and the expected enabled state. The cases cover the typed number and name, the recipients, Send
// and the phone-book buttons.
TEST_F(MainWindowTest, EnabledStateTable) {
    auto fax = [this](std::u16string_view t) { SetText(Item(IDC_FAX_NUMBER_BOX), t); };
    auto name = [this](std::u16string_view t) { SetText(Item(IDC_NAME_BOX), t); };
    // Adds one recipient; each case decides separately whether that row is then selected.
    auto recipient = [this] {
        int duplicate = 1, full = 1;
        window_.AddRecipient(u"A", u"1", duplicate, full);
    };
    // Stands in for a successful read of `count` numbered entries with no groups.
    auto read = [this](int count) { ReadBook(NumberedEntries(count)); };
    auto readAndSelect = [this] {
        ReadBook(NumberedEntries(3));
        window_.PhoneList().Select(1, true);
    };
    const struct {
        const char* what;
        // The argument to UpdateControlState, paired with the control it should set. Code 11 is
        // given as a code with no control of its own.
        int code;
        int control;
        std::function<void()> setup;
        // The thresholds pinned here: a name of only blanks does not count while " A" does. Adding
        // and importing are enabled at 199 entries and disabled at 200. Modify needs a read as
        // well as a selection, and write needs both a read and m_bModified.
        bool enabled;
    } cases[] = {
        {"number typed", 7, IDC_ADD_TO_RECIPIENTS, [&] { fax(u"1"); }, true},
        {"no number", 7, IDC_ADD_TO_RECIPIENTS, [] {}, false},
        {"name of blanks", 8, IDC_ADD_TO_PHONEBOOK, [&] { fax(u"1"), name(u"  "); }, false},
        {"name after blanks and number", 8, IDC_ADD_TO_PHONEBOOK, [&] { fax(u"1"), name(u" A"); }, true},
        {"name without number", 8, IDC_ADD_TO_PHONEBOOK, [&] { name(u"A"); }, false},
        {"recipient selected", 9, IDC_DELETE_RECIPIENT, [&] { recipient(), window_.Recipients().Select(0, true); }, true},
        {"recipient not selected", 9, IDC_DELETE_RECIPIENT, recipient, false},
        {"nothing to send", 10, IDC_SEND, [] {}, false},
        {"a recipient", 10, IDC_SEND, recipient, true},
        {"a typed number", 10, IDC_SEND, [&] { fax(u"5"); }, true},
        {"not read", 13, IDC_PHONEBOOK_ADD, [] {}, false},
        {"read, 199 entries", 13, IDC_PHONEBOOK_ADD, [&] { read(199); }, true},
        {"read, 200 entries", 13, IDC_PHONEBOOK_ADD, [&] { read(200); }, false},
        {"entry selected", 14, IDC_PHONEBOOK_DELETE, readAndSelect, true},
        {"no entry selected", 14, IDC_PHONEBOOK_DELETE, [&] { read(3); }, false},
        {"selected but not read", 15, IDC_PHONEBOOK_MODIFY, [&] { readAndSelect(), window_.m_bPhoneBookRead = 0; }, false},
        {"entry selected", 15, IDC_PHONEBOOK_MODIFY, readAndSelect, true},
        {"read", 16, IDC_MANAGE_GROUPS, [&] { read(0); }, true},
        {"not read", 16, IDC_MANAGE_GROUPS, [] {}, false},
        {"read, unchanged", 17, IDC_WRITE_PHONEBOOK, [&] { read(1); }, false},
        {"read and changed", 17, IDC_WRITE_PHONEBOOK, [&] { read(1), window_.m_bModified = 1; }, true},
        {"changed, not read", 17, IDC_WRITE_PHONEBOOK, [&] { window_.m_bModified = 1; }, false},
        {"read, 199 entries", 18, IDC_IMPORT, [&] { read(199); }, true},
        {"read, 200 entries", 18, IDC_IMPORT, [&] { read(200); }, false},
        {"read", 19, IDC_EXPORT, [&] { read(0); }, true},
        {"not read", 19, IDC_EXPORT, [] {}, false},
        {"no such code", 11, IDC_SEND, [] {}, true},
    };
    // Every case starts from empty boxes, no recipients and an empty, unread, unmodified phone
    // book with the list refilled, so no earlier setup leaks into it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + ": " + c.what);
        fax(u"");
        name(u"");
        window_.Recipients().DeleteAll();
        ResetPhoneBook();
        window_.m_bPhoneBookRead = 0;
        window_.m_bModified = 0;
        window_.RefreshPhoneBookList();
        c.setup();
        // From the other state, so that the code has to set this one.
        EnableWindow(Item(c.control), c.enabled ? FALSE : TRUE);
        // Code 11 is the exception: its control starts enabled and must still be enabled
        // afterwards, so an unknown code leaves controls as they are.
        if (c.code == 11)
            EnableWindow(Item(c.control), TRUE);
        window_.UpdateControlState(c.code);
        EXPECT_EQ(Enabled(c.control), c.enabled);
    }
}

// The window opens narrow, with the phone-book half hidden, topmost and with focus in the fax box.
// Every action button stays disabled until a number is typed.
TEST_F(MainWindowTest, StartsNarrowAndTopmostAndTheTimerRaisesItSixTimes) {
    HWND w = window_.m_hWnd;
    EXPECT_EQ(Width(w), window_.m_nNarrowWidth);
    EXPECT_LT(window_.m_nNarrowWidth, window_.m_nFullWidth);
    EXPECT_EQ(TestUser::Text(Item(IDC_TOGGLE_PHONEBOOK)), LoadFaxString(IDS_SHOW_PHONEBOOK));
    EXPECT_FALSE(TestUser::IsVisible(Item(IDC_TO_RECIPIENTS)));
    EXPECT_TRUE(Topmost(w));
    EXPECT_EQ(GetFocus(), Item(IDC_FAX_NUMBER_BOX));
    for (int id : {IDC_SEND, IDC_ADD_TO_RECIPIENTS, IDC_PHONEBOOK_ADD, IDC_PHONEBOOK_DELETE, IDC_PHONEBOOK_MODIFY,
                   IDC_MANAGE_GROUPS, IDC_WRITE_PHONEBOOK, IDC_IMPORT, IDC_EXPORT})
        EXPECT_FALSE(Enabled(id)) << id;
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"5");
    EXPECT_TRUE(Enabled(IDC_SEND));

    // Showing the phone book widens the window and drops topmost; the timer then restores topmost
    // one period later.
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    EXPECT_EQ(Width(w), window_.m_nFullWidth);
    EXPECT_EQ(TestUser::Text(Item(IDC_TOGGLE_PHONEBOOK)), LoadFaxString(IDS_HIDE_PHONEBOOK));
    EXPECT_TRUE(TestUser::IsVisible(Item(IDC_TO_RECIPIENTS)));
    EXPECT_FALSE(Topmost(w));
    user_.Wait(1000);
    EXPECT_TRUE(Topmost(w));
    // Five more periods bring m_nTopmostTicks to six, where it stops.
    for (int tick = 2; tick <= 6; ++tick)
        user_.Wait(1000); // one WM_TIMER for each period, as due timers do not pile up
    EXPECT_EQ(window_.m_nTopmostTicks, 6);
    // After the phone book is hidden again, two more periods neither raise the window nor add
    // ticks.
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    user_.Wait(1000);
    user_.Wait(1000);
    EXPECT_FALSE(Topmost(w)); // the timer is gone
    EXPECT_EQ(window_.m_nTopmostTicks, 6);
}

// With 97 recipients there is room for only 2 of the 5 selected entries, since the list tops out
// at 99. The first two selected rows are taken in list order, and a single full-list message
// covers the three refused entries.
TEST_F(MainWindowTest, FullRecipientsListTakesTwoOfFiveAndSaysSoOnce) {
    ReadBook(NumberedEntries(5));
    int duplicate = 1, full = 1;
    for (int i = 0; i < 97; ++i)
        window_.AddRecipient(u"R", platform::ToUtf16(std::to_string(1000 + i)), duplicate, full);
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    for (int row = 0; row < 5; ++row)
        window_.PhoneList().Select(row, true);
    AnswerTips(1);
    user_.Click(Item(IDC_TO_RECIPIENTS));
    EXPECT_EQ(tips_, Texts({IDS_RECIPIENTS_FULL}));
    ASSERT_EQ(window_.Recipients().Count(), 99);
    EXPECT_EQ(RecipientRows()[97], u"Name1|1");
    EXPECT_EQ(RecipientRows()[98], u"Name2|2");
    // No dialog is left waiting, so the full-list message appeared once rather than once per
    // refused entry.
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
}

TEST_F(MainWindowTest, DuplicateRecipientsAreRefusedWithOneMessage) {
    user_.Type(Item(IDC_NAME_BOX), u"Ann");
    // The number filter drops the trailing blank, so the stored number is "123".
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"123 ");
    user_.Click(Item(IDC_ADD_TO_RECIPIENTS));
    // The second add of the same name and number is refused with one message, which is answered
    // here.
    AnswerTips(1);
    user_.Click(Item(IDC_ADD_TO_RECIPIENTS));
    EXPECT_EQ(RecipientRows(), std::vector<std::u16string>{u"Ann|123"});
    // The same number with another name is another row.
    user_.Replace(Item(IDC_NAME_BOX), u"Bob");
    user_.Click(Item(IDC_ADD_TO_RECIPIENTS));
    EXPECT_EQ(window_.Recipients().Count(), 2);

    // Two duplicates in one click of "<": one message.
    ReadBook({Entry(1, u"Ann", u"123"), Entry(2, u"Bob", u"123")});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    window_.PhoneList().Select(0, true);
    window_.PhoneList().Select(1, true);
    AnswerTips(1);
    user_.Click(Item(IDC_TO_RECIPIENTS));
    // The first message comes from the refused typed add. The "<" click with two duplicate
    // selections adds only one more message.
    EXPECT_EQ(tips_, Texts({IDS_FAX_EXISTS, IDS_FAX_EXISTS}));
    EXPECT_EQ(window_.Recipients().Count(), 2);
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
}

// Deleting recipients asks first: Esc and Cancel keep both rows, and only OK removes the selected
// row.
TEST_F(MainWindowTest, RecipientsAreDeletedOnlyWhenTheUserSaysOk) {
    const struct {
        const char* what;
        int button;
        int rowsLeft;
    } cases[] = {{"Esc", 0, 2}, {"Cancel", IDC_TIP_CANCEL, 2}, {"OK", IDC_TIP_OK, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rebuilds the same two rows and selection and clears tips_, so only its own
        // answer is counted.
        window_.Recipients().DeleteAll();
        int duplicate = 1, full = 1;
        window_.AddRecipient(u"A", u"1", duplicate, full);
        window_.AddRecipient(u"B", u"2", duplicate, full);
        window_.Recipients().Select(0, true);
        tips_.clear();
        AnswerTips(1, c.button);
        user_.Click(Item(IDC_DELETE_RECIPIENT));
        EXPECT_EQ(tips_, Texts({IDS_DELETE_NUMBERS_ASK}));
        EXPECT_EQ(window_.Recipients().Count(), c.rowsLeft);
    }
    // ">" without a selection says what to do first.
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    window_.Recipients().Select(0, false);
    tips_.clear();
    AnswerTips(1);
    user_.Click(Item(IDC_FROM_RECIPIENTS));
    EXPECT_EQ(tips_, Texts({IDS_SELECT_RECIPIENTS_FIRST}));
}

// Search trims the blanks around " ab " and matches case-insensitively inside names and numbers.
// "Abc" and "xAB" match but "Bob" does not; "55" then matches only Bob's fax number 5551.
TEST_F(MainWindowTest, SearchFindsPartsOfNamesAndNumbersUntilTheNextRefill) {
    ReadBook({Entry(1, u"Abc", u"1"), Entry(2, u"xAB", u"2"), Entry(3, u"Bob", u"5551"), Entry(4, u"Cy", u"4")});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    user_.Type(Item(IDC_SEARCH_BOX), u" ab ");
    user_.Click(Item(IDC_FIND));
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Abc|1|未分组", u"2|xAB|2|未分组"}));
    user_.Replace(Item(IDC_SEARCH_BOX), u"55");
    user_.Click(Item(IDC_FIND));
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"3|Bob|5551|未分组"});
    // Switching to the group view refills the list without the search, so all four entries return.
    user_.Click(Item(IDC_VIEW_BY_GROUP));
    EXPECT_EQ(window_.PhoneList().Count(), 4);
    // An empty search shows everything.
    user_.Click(Item(IDC_VIEW_BY_ITEM));
    user_.Replace(Item(IDC_SEARCH_BOX), u"55");
    user_.Click(Item(IDC_FIND));
    // A search made only of blanks counts as empty.
    user_.Replace(Item(IDC_SEARCH_BOX), u"  ");
    user_.Click(Item(IDC_FIND));
    EXPECT_EQ(window_.PhoneList().Count(), 4);
}

// Group members are held as entry numbers. A lists 1 and 2 and B lists 0 and 2, so Bob is in both
// groups, Cid is in neither, and member 0 matches no entry.
TEST_F(MainWindowTest, GroupViewListsAnEntryUnderEachOfItsGroups) {
    ReadBook({Entry(1, u"Ann", u"1"), Entry(2, u"Bob", u"2"), Entry(3, u"Cid", u"3")},
             {Group(1, u"A", {1, 2}), Group(2, u"B", {0, 2})});
    // The item view shows each entry once, with all its groups joined by a backslash.
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Ann|1|A", u"2|Bob|2|A\\B", u"3|Cid|3|未分组"}));
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    user_.Click(Item(IDC_VIEW_BY_GROUP));
    EXPECT_TRUE(Enabled(IDC_GROUP_FILTER));
    EXPECT_EQ(TestUser::Items(Item(IDC_GROUP_FILTER)), (std::vector<std::u16string>{u"所有分组", u"未分组", u"A", u"B"}));
    // The group view repeats an entry once per group. The filter combo offers all groups, then the
    // ungrouped bucket, then each group by name.
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Ann|1|A", u"2|Bob|2|A", u"2|Bob|2|B", u"3|Cid|3|未分组"}));
    user_.Choose(Item(IDC_GROUP_FILTER), u"B");
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"2|Bob|2|B"});
    user_.Choose(Item(IDC_GROUP_FILTER), u"未分组");
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"3|Cid|3|未分组"});
    // A refill keeps the chosen group; the item view shows every entry again.
    window_.RefreshPhoneBookList();
    EXPECT_EQ(window_.PhoneList().Count(), 1);
    user_.Click(Item(IDC_VIEW_BY_ITEM));
    EXPECT_FALSE(Enabled(IDC_GROUP_FILTER));
    EXPECT_EQ(window_.PhoneList().Count(), 3);
}

// Column 0 sorts by numeric value, giving 2, 10, 100 rather than text order. Column 1 sorts names
// without regard to case, putting "bob" after "Carl".
TEST_F(MainWindowTest, HeaderClicksSortTheListThatWasClicked) {
    ReadBook({Entry(100, u"bob", u"1"), Entry(2, u"Carl", u"2"), Entry(10, u"Ann", u"3")});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    user_.ClickColumn(window_.PhoneList().m_hWnd, 0);
    EXPECT_EQ(TestUser::Items(window_.PhoneList().m_hWnd), (std::vector<std::u16string>{u"2", u"10", u"100"}));
    user_.ClickColumn(window_.PhoneList().m_hWnd, 1);
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"10|Ann|3|未分组", u"2|Carl|2|未分组", u"100|bob|1|未分组"}));

    int duplicate = 1, full = 1;
    window_.AddRecipient(u"Zed", u"9", duplicate, full);
    window_.AddRecipient(u"Amy", u"1", duplicate, full);
    // A header click on the recipients list sorts only that list.
    user_.ClickColumn(window_.Recipients().m_hWnd, 0);
    EXPECT_EQ(RecipientRows(), (std::vector<std::u16string>{u"Amy|1", u"Zed|9"}));
    EXPECT_EQ(PhoneRows()[0], u"10|Ann|3|未分组"); // the phone book keeps its order
}

// Adding before a read shows a message and opens the phone-book half. After a read, the new entry
// takes the lowest free number (2, between 1 and 3), is appended at the end with its inner blanks
// kept, and marks the book changed.
TEST_F(MainWindowTest, AddToPhoneBookNeedsAReadAndTakesTheLowestFreeNumber) {
    user_.Type(Item(IDC_NAME_BOX), u"Ann  B");
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"77");
    AnswerTips(1);
    user_.Click(Item(IDC_ADD_TO_PHONEBOOK));
    EXPECT_EQ(tips_, Texts({IDS_READ_PHONEBOOK_FIRST}));
    EXPECT_EQ(window_.m_bPhoneBookShown, 1);

    ReadBook({Entry(1, u"X", u"1"), Entry(3, u"Y", u"3")});
    user_.Click(Item(IDC_ADD_TO_PHONEBOOK));
    EXPECT_EQ(PhoneRows().back(), u"2|Ann  B|77|未分组");
    EXPECT_EQ(window_.m_bModified, 1);
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));

    // At 200 entries the add is refused with its own message. tips_ still holds the first text,
    // hence two entries in the expected list.
    ReadBook(NumberedEntries(200));
    AnswerTips(1);
    user_.Click(Item(IDC_ADD_TO_PHONEBOOK));
    EXPECT_EQ(tips_, Texts({IDS_READ_PHONEBOOK_FIRST, IDS_PHONEBOOK_FULL}));
    EXPECT_EQ(g_arrPhoneInfo.size(), 200u);
}

// Deleting entries asks each time, and only OK removes the two selected rows. Their numbers are
// also dropped from group A, leaving it one member.
TEST_F(MainWindowTest, EntriesAreDeletedOnlyOnOkWithTheirMemberships) {
    ReadBook({Entry(1, u"Ann", u"1"), Entry(2, u"Bob", u"2"), Entry(3, u"Cid", u"3")}, {Group(1, u"A", {1, 3})});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    EXPECT_FALSE(Enabled(IDC_PHONEBOOK_DELETE)); // nothing selected
    window_.PhoneList().Select(0, true);
    window_.PhoneList().Select(1, true);
    for (int button : {0, IDC_TIP_CANCEL, IDC_TIP_OK}) {
        // Checked before each click, so Esc and Cancel are both shown to leave all three entries.
        EXPECT_EQ(g_arrPhoneInfo.size(), 3u);
        AnswerTips(1, button);
        user_.Click(Item(IDC_PHONEBOOK_DELETE));
    }
    EXPECT_EQ(tips_, Texts({IDS_DELETE_NUMBERS_ASK, IDS_DELETE_NUMBERS_ASK, IDS_DELETE_NUMBERS_ASK}));
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"3|Cid|3|A"});
    ASSERT_EQ(g_arrPhoneInfo.size(), 1u);
    EXPECT_EQ(g_arrGroupInfo[0].memberCount, 1);
    EXPECT_EQ(g_arrGroupInfo[0].members[0], 0);
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
}

// Answers are queued before the right-click: first the menu choice, then the group dialog. The
// dialog's rows start checked as they are for Ann, the first selected entry.
TEST_F(MainWindowTest, ContextMenuChangesTheGroupsOfTheSelectedEntries) {
    ReadBook({Entry(1, u"Ann", u"1"), Entry(2, u"Bob", u"2")}, {Group(1, u"A", {1}), Group(2, u"B", {})});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    window_.PhoneList().Select(0, true);
    window_.PhoneList().Select(1, true);
    user_.ChooseMenuItem(ID_CHANGE_GROUPS);
    user_.WhenDialogWaits([this](HWND d) {
        HWND list = GetDlgItem(d, IDC_GROUP_LIST);
        EXPECT_EQ(TestUser::Items(list).size(), 2u);
        user_.CheckItem(list, 0); // A off: row 0 was checked for Ann, the first selected
        user_.CheckItem(list, 1); // B on
        user_.Click(GetDlgItem(d, IDOK));
    });
    // The right-click notification is built by hand and sent straight to the window, then the
    // queue is pumped until idle so the menu and dialog both finish.
    NMITEMACTIVATE click{};
    click.hdr = {window_.PhoneList().m_hWnd, IDC_PHONEBOOK_LIST, NM_RCLICK};
    SendMessageW(window_.m_hWnd, WM_NOTIFY, IDC_PHONEBOOK_LIST, reinterpret_cast<LPARAM>(&click));
    user_.PumpUntilIdle();
    ASSERT_EQ(user_.PopupMenus().size(), 1u);
    EXPECT_EQ(user_.PopupMenus()[0].items, std::vector<std::u16string>{LoadFaxString(IDS_CAPTION_CHANGE_GROUPS)});
    // Both selected entries end up in B only: A loses Ann, and B gains Ann and Bob.
    EXPECT_EQ(PhoneRows(), (std::vector<std::u16string>{u"1|Ann|1|B", u"2|Bob|2|B"}));
    EXPECT_EQ(g_arrGroupInfo[0].memberCount, 0);
    EXPECT_EQ(g_arrGroupInfo[1].memberCount, 2);
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
}

// Double-clicking opens Modify with the speed-dial box disabled and showing the entry's number 4.
// Renaming the entry and unchecking A are written back into both the row and g_arrPhoneInfo.
TEST_F(MainWindowTest, ModifyWritesTheDialogsTextsBackIntoTheRow) {
    ReadBook({Entry(4, u"Ann", u"1")}, {Group(1, u"A", {4})});
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    EXPECT_FALSE(Enabled(IDC_PHONEBOOK_MODIFY)); // nothing selected
    user_.WhenDialogWaits([this](HWND d) {
        EXPECT_FALSE(TestUser::IsEnabled(GetDlgItem(d, IDC_ITEM_SPEED_DIAL)));
        EXPECT_EQ(TestUser::Items(GetDlgItem(d, IDC_ITEM_SPEED_DIAL)).front(), u"4");
        user_.Replace(GetDlgItem(d, IDC_ITEM_NAME), u"Anna");
        user_.CheckItem(GetDlgItem(d, IDC_ITEM_GROUP_LIST), 0);
        user_.Click(GetDlgItem(d, IDOK));
    });
    user_.Choose(window_.PhoneList().m_hWnd, 0);
    user_.DoubleClick(window_.PhoneList().m_hWnd);
    EXPECT_EQ(PhoneRows(), std::vector<std::u16string>{u"4|Anna|1|未分组"});
    EXPECT_EQ(PhoneText(g_arrPhoneInfo[0].name), u"Anna");
    EXPECT_EQ(g_arrGroupInfo[0].memberCount, 0);
    EXPECT_TRUE(Enabled(IDC_WRITE_PHONEBOOK));
}

// Runs the real window through DoModal, so this fixture creates no window of its own and shares
// only the clock and the test user.
class MainWindowRunTest : public ContactsTest {
protected:
    VirtualTime clock_;
    TestUser user_;
};

// Enter in the fax box leaves the window open. Cancel asks every time: Esc and Cancel keep the
// window and create no job file, while OK ends with IDCANCEL and leaves an empty file named from
// the job id, here 45INFO.
TEST_F(MainWindowRunTest, EnterDoesNothingAndCancelAsksFirst) {
    g_strJobId = u"45";
    std::vector<std::u16string> tips;
    auto answer = [&](int button) {
        user_.WhenDialogWaits([&, button](HWND tip) {
            tips.push_back(TestUser::Text(GetDlgItem(tip, IDC_TIP_TEXT)));
            button ? user_.Click(GetDlgItem(tip, button)) : user_.PressKey(tip, VK_ESCAPE);
        });
    };
    user_.WhenDialogWaits([&](HWND d) {
        user_.Type(GetDlgItem(d, IDC_FAX_NUMBER_BOX), u"12");
        user_.PressKey(GetDlgItem(d, IDC_FAX_NUMBER_BOX), VK_RETURN);
        EXPECT_TRUE(IsWindowVisible(d));
        answer(0);
        user_.Click(GetDlgItem(d, IDC_CANCEL_SEND)); // Esc keeps the job
        EXPECT_FALSE(HostFileExists(kWorkFolder + u"45INFO"));
        answer(IDC_TIP_CANCEL);
        user_.Click(GetDlgItem(d, IDC_CANCEL_SEND));
        answer(IDC_TIP_OK);
        user_.Click(GetDlgItem(d, IDC_CANCEL_SEND));
    });
    CFaxContactsDlg window;
    EXPECT_EQ(window.DoModal(), IDCANCEL);
    EXPECT_EQ(tips, std::vector<std::u16string>(3, LoadFaxString(IDS_CANCEL_SEND_ASK)));
    EXPECT_TRUE(HostFileExists(kWorkFolder + u"45INFO"));
    EXPECT_TRUE(ReadHostFile(kWorkFolder + u"45INFO").empty());
}

// Two numbers go into the list and a third is left in the box; Send hands over only the list.
TEST_F(MainWindowRunTest, SendHandsOverTheRecipientsInListOrder) {
    g_strJobId = u"46";
    user_.WhenDialogWaits([&](HWND d) {
        for (auto number : {u"111", u"222"}) {
            user_.Replace(GetDlgItem(d, IDC_FAX_NUMBER_BOX), number);
            user_.Click(GetDlgItem(d, IDC_ADD_TO_RECIPIENTS));
        }
        user_.Replace(GetDlgItem(d, IDC_FAX_NUMBER_BOX), u"333"); // the list wins over the box
        user_.Click(GetDlgItem(d, IDC_SEND));
    });
    CFaxContactsDlg window;
    EXPECT_EQ(window.DoModal(), IDOK);
    auto file = ReadHostFile(kWorkFolder + u"46INFO");
    // The file is 54 + 64 = 118 bytes for two recipients. Byte 20 holds the count, and each number
    // is nul-terminated text, the first at offset 21 and the second 32 bytes later at 53, in the
    // order they were added.
    ASSERT_EQ(file.size(), 54u + 64);
    EXPECT_EQ(file[20], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 21)), "111");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 53)), "222");
}

} // namespace
