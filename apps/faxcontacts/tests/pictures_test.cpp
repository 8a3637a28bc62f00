// Pictures of the address book window and of each of its dialogs, in
// English, for a person to look at: build folder's test-output/faxcontacts.
#include <filesystem>

#include "main_window_fixture.h"
#include "platform/window_picture.h"
#include "platform_testing/dialog_layout.h"
#include "platform_testing/shipped_languages.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

std::filesystem::path PictureFolder() {
    auto folder = platform_testing::BuildBinDir().parent_path() / "test-output" / "faxcontacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// The window's picture, saved; its size. What it shows must fit (the
// narrow main window leaves the phone book's half outside on purpose).
SIZE Save(HWND window, const char* file, bool fits = true) {
    for (auto& fault : fits ? platform_testing::CheckDialogLayout(window) : std::vector<platform_testing::LayoutFault>{})
        ADD_FAILURE() << file << ": " << platform_testing::Describe(fault);
    platform::Picture picture;
    EXPECT_TRUE(platform::PictureOfWindow(window, picture));
    EXPECT_TRUE(platform::SavePicturePng(picture, PictureFolder() / file));
    return {picture.width, picture.height};
}

class PicturesTest : public MainWindowTest {
protected:
    PicturesTest() : MainWindowTest(true) {}
};

TEST_F(PicturesTest, MainWindowAndEachDialog) {
    ReadBook({Entry(1, u"Ann Smith", u"+44 20 7946 0001"), Entry(2, u"Bob", u"5551234"), Entry(12, u"Cid & Co.", u"0301#")},
             {Group(1, u"Sales", {1, 2}), Group(2, u"Friends", {2})});
    SIZE narrow = Save(window_.m_hWnd, "main-window-narrow.png", false);
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    user_.Type(Item(IDC_NAME_BOX), u"Dan");
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"0123-45");
    user_.Click(Item(IDC_ADD_TO_RECIPIENTS));
    user_.Choose(window_.PhoneList().m_hWnd, 1);
    SIZE full = Save(window_.m_hWnd, "main-window.png");
    EXPECT_LT(narrow.cx, full.cx);
    EXPECT_EQ(narrow.cy, full.cy);

    SIZE dialog{};
    auto snap = [&](const char* file) {
        user_.WhenDialogWaits([&, file](HWND d) {
            dialog = Save(d, file);
            user_.PressKey(d, VK_ESCAPE);
        });
    };
    snap("entry-dialog-modify.png");
    user_.Click(Item(IDC_PHONEBOOK_MODIFY));
    EXPECT_GT(dialog.cx, 0);
    user_.WhenDialogWaits([&](HWND d) {
        user_.Choose(GetDlgItem(d, IDC_ITEM_GROUP), 1); // new group: its name box shows
        dialog = Save(d, "entry-dialog-add.png");
        user_.PressKey(d, VK_ESCAPE);
    });
    user_.Click(Item(IDC_PHONEBOOK_ADD));
    user_.WhenDialogWaits([&](HWND manager) {
        Save(manager, "group-manager.png");
        user_.Choose(GetDlgItem(manager, IDC_GROUP_LIST), 0);
        snap("group-name-dialog.png");
        user_.Click(GetDlgItem(manager, IDC_GROUP_MODIFY));
        user_.PressKey(manager, VK_ESCAPE);
    });
    user_.Click(Item(IDC_MANAGE_GROUPS));
    snap("change-groups-dialog.png");
    user_.ChooseMenuItem(ID_CHANGE_GROUPS);
    NMITEMACTIVATE click{};
    click.hdr = {window_.PhoneList().m_hWnd, IDC_PHONEBOOK_LIST, NM_RCLICK};
    SendMessageW(window_.m_hWnd, WM_NOTIFY, IDC_PHONEBOOK_LIST, reinterpret_cast<LPARAM>(&click));
    user_.PumpUntilIdle();
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
    for (auto file : {"entry-dialog-modify.png", "entry-dialog-add.png", "group-manager.png", "group-name-dialog.png",
                      "change-groups-dialog.png"})
        EXPECT_TRUE(std::filesystem::exists(PictureFolder() / file)) << file;
}

} // namespace

namespace {

// A list's last row is in view, and its picture shows a vertical scroll bar.
void ExpectScrolledToItsEnd(HWND list, const char* file) {
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0) + SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), count);
    RECT last{}, client{};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&last)));
    GetClientRect(list, &client);
    EXPECT_GT(last.top, 0);
    EXPECT_LE(last.bottom, client.bottom);
    platform::Picture picture;
    ASSERT_TRUE(platform::PictureOfWindow(list, picture));
    EXPECT_TRUE(platform::SavePicturePng(picture, PictureFolder() / file));
    // The bar's track (3D light) stands at the right edge, below its up arrow.
    COLORREF light = GetSysColor(COLOR_3DLIGHT);
    std::uint32_t track = (GetRValue(light) << 16) | (GetGValue(light) << 8) | GetBValue(light);
    const LONG x = picture.width - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    EXPECT_EQ(picture.pixels[static_cast<std::size_t>(picture.width * (2 + GetSystemMetrics(SM_CXVSCROLL) + 2) + x)],
              track);
}

} // namespace

TEST_F(PicturesTest, FullPhoneBookAndRecipientsScrollToTheirLastRowsByKeysAndWheel) {
    ReadBook(NumberedEntries(200));
    int duplicate = 1, full = 1;
    for (int i = 0; i < 99; ++i)
        window_.AddRecipient(u"R", platform::ToUtf16(std::to_string(1000 + i)), duplicate, full);
    ASSERT_EQ(window_.Recipients().Count(), 99);
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK));
    HWND phone = window_.PhoneList().m_hWnd, recipients = window_.Recipients().m_hWnd;
    ASSERT_EQ(SendMessageW(phone, LVM_GETITEMCOUNT, 0, 0), 200);

    ASSERT_TRUE(user_.Focus(phone));
    ASSERT_TRUE(user_.PressKey(phone, VK_END));
    EXPECT_EQ(SendMessageW(phone, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 199);
    ExpectScrolledToItsEnd(phone, "phone-book-last-row.png");

    ASSERT_TRUE(user_.TurnWheel(recipients, -40));
    ExpectScrolledToItsEnd(recipients, "recipients-last-row.png");
    Save(window_.m_hWnd, "main-window-full-lists.png");
}

// Every dialog of both languages, and the main window with the phone book
// shown, fit their texts in their controls and their controls in them.
TEST_F(PicturesTest, EveryDialogFitsItsTextsInBothLanguages) {
    std::vector<std::string> faults;
    auto add = [&](const std::vector<platform_testing::LayoutFault>& found) {
        for (auto& f : found)
            faults.push_back(platform_testing::Describe(f));
    };
    add(platform_testing::CheckEveryDialogLayout(GetModuleHandleW(nullptr))); // the program's own texts
    add(platform_testing::CheckEveryDialogLayout(english_));
    // Narrow, the window leaves the phone book's half outside on purpose: it is checked wide.
    user_.Click(Item(IDC_TOGGLE_PHONEBOOK)); // "<< Phone book"
    add(platform_testing::CheckDialogLayout(window_.m_hWnd));
    EXPECT_EQ(faults, std::vector<std::string>{});
}

namespace {

using EveryLanguageTest = ContactsTest;

// The address book in every shipped language: mirrored in Arabic and
// Hebrew, every text whole in its control with the phone book shown, and
// a typed fax number kept as typed.
TEST_F(EveryLanguageTest, TheWindowFitsAndReadsItsWayInEveryLanguage) {
    VirtualTime clock;
    platform::TestUser user;
    for (const auto& l : platform_testing::kShippedLanguages) {
        SCOPED_TRACE(l.code);
        HMODULE library = UseLanguage(l);
        ASSERT_NE(library, nullptr);
        g_strJobId = u"31";
        CFaxContactsDlg window;
        ASSERT_TRUE(window.CreateModeless(nullptr));
        EXPECT_EQ((GetWindowLongW(window.m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, l.rightToLeft);
        user.Click(GetDlgItem(window.m_hWnd, IDC_TOGGLE_PHONEBOOK));
        user.Type(GetDlgItem(window.m_hWnd, IDC_FAX_NUMBER_BOX), u"0123-45");
        EXPECT_EQ(TestUser::Text(GetDlgItem(window.m_hWnd, IDC_FAX_NUMBER_BOX)), u"0123-45");
        for (auto& fault : platform_testing::CheckDialogLayout(window.m_hWnd))
            ADD_FAILURE() << platform_testing::Describe(fault);
        if (l.rightToLeft)
            Save(window.m_hWnd, (std::string("main-window-") + l.code + ".png").c_str(), false);
        DestroyWindow(window.m_hWnd);
        SetFaxResourceModule(nullptr);
        FreeLibrary(library);
        ResetFaxContactsGlobals();
    }
}

} // namespace
