// PreTranslateMessage: keys a window object filters before the dialog
// manager sees them, in modal dialogs and sheets (through the platform's
// message filter) and in modeless dialogs under the application's loop.
#include <string>
#include <vector>

#include "classlib/dialog.h"
#include "classlib/property_page.h"
#include "classlib_fixture.h"
#include "platform/controls.h"

using Log = std::vector<std::string>;

namespace {

bool IsKey(const MSG* msg, UINT key) {
    return (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
           msg->wParam == key;
}

// A button that ignores Space (only a click presses it).
class ClickOnlyButton : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN)
            log->push_back("button " + std::to_string(msg->wParam));
        return IsKey(msg, VK_SPACE);
    }
    Log* log = nullptr;
};

// A form that keeps Enter from closing it.
class EnterEatingForm : public CDialog {
public:
    EnterEatingForm() : CDialog(IDD_FORM) { support.log = &log; }
    static const classlib::MessageMap* ClassMessageMap() {
        static const classlib::MessageMapEntry entries[] = {
            classlib::Command(BN_CLICKED, IDC_SUPPORT, &EnterEatingForm::OnSupport),
        };
        static const classlib::MessageMap map{CDialog::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override {
        support.SubclassDlgItem(IDC_SUPPORT, this);
        return CDialog::OnInitDialog();
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN)
            log.push_back("form " + std::to_string(msg->wParam));
        return IsKey(msg, VK_RETURN);
    }
    void OnSupport() { log.push_back("support"); }
    ClickOnlyButton support;
    Log log;
};

// A page that eats Enter, as the installer's pages do.
class EnterEatingPage : public CPropertyPage {
public:
    EnterEatingPage() : CPropertyPage(IDD_PAGE_NAME) {}
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
            ++eaten;
        return IsKey(msg, VK_RETURN);
    }
    int eaten = 0;
};

} // namespace

using PreTranslate = ClassLibFixture;

TEST_F(PreTranslate, ModalDialogOffersKeysFromTheFocusUpToTheDialog) {
    EnterEatingForm form;
    EnterEatingForm inner;
    bool openAfterEnter = false;
    user.WhenDialogWaits([&](HWND dialog) {
        HWND support = GetDlgItem(dialog, IDC_SUPPORT);
        user.PressKey(support, VK_SPACE); // the button keeps it: no click
        user.PressKey(support, VK_RETURN); // the button passes it on, the form keeps it
        openAfterEnter = IsWindowVisible(dialog) != FALSE;
        user.Click(support);
        // A modal dialog over this one: each key is offered once, not once per open dialog.
        EXPECT_EQ(inner.DoModal(), IDOK);
        user.Click(GetDlgItem(dialog, IDOK));
    });
    user.WhenDialogWaits([&](HWND dialog) {
        user.PressKey(GetDlgItem(dialog, IDC_NAME), VK_TAB); // passed on by every object it meets
        user.Click(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(form.DoModal(), IDOK);
    EXPECT_TRUE(openAfterEnter);
    std::string space = std::to_string(VK_SPACE), enter = std::to_string(VK_RETURN);
    EXPECT_EQ(form.log, (Log{"button " + space, "button " + enter, "form " + enter, "support"}));
    EXPECT_EQ(inner.log, (Log{"form " + std::to_string(VK_TAB)}));
}

TEST_F(PreTranslate, ModalSheetOffersKeysToItsPages) {
    EnterEatingPage page;
    CPropertySheet sheet(u"Settings");
    sheet.AddPage(&page);
    bool openAfterEnter = false;
    user.WhenDialogWaits([&](HWND frame) {
        user.PressKey(platform::TestUser::PageItem(frame, IDC_NAME), VK_RETURN);
        openAfterEnter = IsWindowVisible(frame) != FALSE;
        user.PressSheetButton(frame, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(page.eaten, 1);
}

namespace {

// A program whose main window is a modeless form; the keys a user would
// press are queued before the loop runs.
class ModelessProgram : public CWinApp {
public:
    BOOL InitInstance() override {
        if (!form.Create(IDD_FORM))
            return FALSE;
        ShowWindow(form.m_hWnd, SW_SHOW);
        HWND name = form.GetDlgItem(IDC_NAME);
        SetFocus(name);
        PostMessageW(name, WM_KEYDOWN, VK_RETURN, 1); // the form keeps it
        PostMessageW(name, WM_KEYDOWN, VK_TAB, 1);    // the dialog manager moves on
        PostMessageW(form.GetDlgItem(IDC_SUPPORT), WM_KEYDOWN, VK_SPACE, 1); // the button keeps it
        PostQuitMessage(3);
        return TRUE;
    }
    int ExitInstance() override {
        focusId = GetDlgCtrlID(GetFocus());
        stillOpen = IsWindowVisible(form.m_hWnd) != FALSE;
        return CWinApp::ExitInstance();
    }
    EnterEatingForm form;
    int focusId = 0;
    bool stillOpen = false;
};

} // namespace

TEST(PreTranslateProgram, ModelessDialogUnderTheApplicationLoop) {
    platform_testing::TempMachine machine;
    platform_testing::InstallProgram("classlib_dialogs.dll", u"C:\\Fax\\classlib_dialogs.dll");
    HMODULE module = LoadLibraryExW(u"C:\\Fax\\classlib_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    {
        ModelessProgram program;
        program.m_hResource = module;
        EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr)), 3);
        EXPECT_TRUE(program.stillOpen);
        EXPECT_EQ(program.focusId, IDC_COPIES);
        std::string enter = std::to_string(VK_RETURN), tab = std::to_string(VK_TAB),
                    space = std::to_string(VK_SPACE);
        EXPECT_EQ(program.form.log, (Log{"form " + enter, "form " + tab, "button " + space}));
    }
    FreeLibrary(module);
}
