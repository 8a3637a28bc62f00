// The address book window's boxes and buttons: filters, paste, the limit
// message, tooltips, help contexts, and Send and Cancel.
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_fixture.h"
#include "faxcontacts_resource_ids.h"
#include "help_context.h"
#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/test_user.h"
#include "platform/tooltips.h"

using namespace contacts_test;
using platform::TestUser;

namespace {

void PutOnClipboard(std::u16string_view text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    auto* chars = static_cast<WCHAR*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = 0;
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Counts the TTM_UPDATE messages a tooltip gets.
int g_tipUpdates = 0;
WNDPROC g_tipProc = nullptr;
LRESULT CountingTipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TTM_UPDATE)
        ++g_tipUpdates;
    return CallWindowProcW(g_tipProc, tip, message, wParam, lParam);
}

class InputControlsTest : public ContactsTest {
protected:
    InputControlsTest() {
        g_strJobId = u"31";
        EXPECT_TRUE(window_.CreateModeless(nullptr));
        dialog_ = window_.m_hWnd;
        ShowWindow(dialog_, SW_SHOW);
    }
    ~InputControlsTest() override {
        if (IsWindow(dialog_))
            DestroyWindow(dialog_);
    }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    void Clear(int id) const { SetWindowTextW(Item(id), u""); }

    TestUser user_;
    CFaxContactsDlg window_;
    HWND dialog_ = nullptr;
};

TEST_F(InputControlsTest, TypingAndPastingThroughTheFilters) {
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"12a#");
    EXPECT_EQ(TestUser::Text(Item(IDC_FAX_NUMBER_BOX)), u"12#");
    // Ctrl+X and Ctrl+Z do nothing in a filtered box.
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"\x18\x1a");
    EXPECT_EQ(TestUser::Text(Item(IDC_FAX_NUMBER_BOX)), u"12#");
    // Ctrl+V pastes through the filter.
    Clear(IDC_FAX_NUMBER_BOX);
    PutOnClipboard(u"+1 (22) 3-4");
    user_.Type(Item(IDC_FAX_NUMBER_BOX), u"\x16");
    EXPECT_EQ(TestUser::Text(Item(IDC_FAX_NUMBER_BOX)), u"+1223-4");

    user_.Type(Item(IDC_NAME_BOX), u" ");
    EXPECT_EQ(TestUser::Text(Item(IDC_NAME_BOX)), u"");
    user_.Type(Item(IDC_NAME_BOX), u"A 中");
    EXPECT_EQ(TestUser::Text(Item(IDC_NAME_BOX)), u"A ");
    // A paste keeps a leading blank and drops what is not ASCII.
    Clear(IDC_NAME_BOX);
    PutOnClipboard(u" Müller & Co.");
    SendMessageW(Item(IDC_NAME_BOX), WM_PASTE, 0, 0);
    EXPECT_EQ(TestUser::Text(Item(IDC_NAME_BOX)), u" Mller & Co.");
    // A paste with nothing to keep removes the selection.
    SendMessageW(Item(IDC_NAME_BOX), EM_SETSEL, 0, -1);
    PutOnClipboard(u"中文");
    SendMessageW(Item(IDC_NAME_BOX), WM_PASTE, 0, 0);
    EXPECT_EQ(TestUser::Text(Item(IDC_NAME_BOX)), u"");

    user_.Type(Item(IDC_SEARCH_BOX), u" a 中b");
    EXPECT_EQ(TestUser::Text(Item(IDC_SEARCH_BOX)), u" a b");
}

TEST_F(InputControlsTest, LimitMessageOnceAndTheTextKept) {
    std::vector<std::u16string> texts;
    user_.WhenDialogWaits([&](HWND tip) {
        texts.push_back(TestUser::Text(GetDlgItem(tip, IDC_TIP_TEXT)));
        EXPECT_EQ(TestUser::Text(tip), u"发送传真");
        EXPECT_FALSE(TestUser::IsVisible(GetDlgItem(tip, IDC_TIP_CANCEL)));
        user_.Click(GetDlgItem(tip, IDC_TIP_OK));
    });
    user_.Type(Item(IDC_FAX_NUMBER_BOX), std::u16string(33, u'5'));
    EXPECT_EQ(texts, std::vector<std::u16string>{u"输入的字符数已达到允许的最大值!"});
    EXPECT_EQ(TestUser::Text(Item(IDC_FAX_NUMBER_BOX)), std::u16string(32, u'5'));
    EXPECT_TRUE(user_.UnansweredDialogs().empty());
}

TEST_F(InputControlsTest, TooltipsFollowTheMouse) {
    HWND read = Item(IDC_READ_PHONEBOOK);
    // The button's own tooltip: the pop-up that holds a tool of the button.
    struct Search {
        HWND owner, tip;
    } search{read, nullptr};
    EnumWindows(
        [](HWND w, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            WCHAR name[32] = {};
            GetClassNameW(w, name, 32);
            if (std::u16string(name) != TOOLTIPS_CLASSW)
                return TRUE;
            WCHAR text[80] = {};
            TOOLINFOW tool{sizeof(TOOLINFOW), 0, s->owner, 1, {}, nullptr, text, 0, nullptr};
            SendMessageW(w, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
            if (text[0] != 0)
                s->tip = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND tip = search.tip;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 400);
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_FALSE(IsWindowVisible(tip));
    g_tipUpdates = 0;
    g_tipProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingTipProc)));

    SendMessageW(read, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(TestUser::Text(tip), u"从设备读取电话簿");
    EXPECT_EQ(g_tipUpdates, 1);
    SendMessageW(read, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); // the same point: no update
    EXPECT_EQ(g_tipUpdates, 1);
    SendMessageW(read, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));
    EXPECT_EQ(g_tipUpdates, 2);
    SendMessageW(read, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 5));
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(InputControlsTest, HelpContextsByControl) {
    EXPECT_EQ(HelpContextForControl(1029, kHelpMainWindow), 4008);
    EXPECT_EQ(HelpContextForControl(1065, kHelpMainWindow), 400);
    EXPECT_EQ(HelpContextForControl(1020, kHelpMainWindow), 4003); // the first pair of 4003 is 1038
    EXPECT_EQ(HelpContextForControl(IDOK, kHelpCoverSettings), 500);
    // F1 on the Send button.
    ASSERT_TRUE(user_.PressKey(Item(IDC_SEND), VK_F1));
    EXPECT_TRUE(DebugLogHas("7306faxenus.chm context 4008"));
}

class WindowHandOverTest : public ContactsTest {
protected:
    INT_PTR Run(std::function<void(HWND)> act) {
        g_strJobId = u"44";
        user_.WhenDialogWaits(std::move(act));
        CFaxContactsDlg window;
        return window.DoModal();
    }
    TestUser user_;
};

TEST_F(WindowHandOverTest, SendTakesTheNumberBoxAndCancelEmptiesTheFile) {
    EXPECT_EQ(Run([this](HWND d) {
                  TestUser& u = user_;
                  EXPECT_TRUE(TestUser::IsEnabled(GetDlgItem(d, IDC_USE_COVER))); // the cover page is drawn here
                  u.Type(GetDlgItem(d, IDC_FAX_NUMBER_BOX), u"0123-45");
                  u.Click(GetDlgItem(d, IDC_SEND));
              }),
              IDOK);
    auto file = ReadHostFile(kWorkFolder + u"44INFO");
    ASSERT_EQ(file.size(), 54u + 32);
    EXPECT_EQ(file[20], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 21)), "0123-45");
    EXPECT_TRUE(DebugLogHas("[FaxContacts]发送传真 -->\r\n"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]发送传真 <--\r\n"));

    EXPECT_EQ(Run([this](HWND d) { user_.PressKey(d, VK_ESCAPE); }), IDCANCEL);
    EXPECT_TRUE(ReadHostFile(kWorkFolder + u"44INFO").empty());
    EXPECT_TRUE(HostFileExists(kWorkFolder + u"44INFO"));
    EXPECT_TRUE(DebugLogHas("[FaxContacts]OnCancel：2 \r\n"));
}

} // namespace
