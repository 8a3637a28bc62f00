// Dialogs of the class layer: message maps, data exchange, validation.
#include <string>
#include <vector>

#include "classlib/dialog.h"
#include "classlib_fixture.h"
#include "platform/controls.h"

using platform::TestUser;
using Log = std::vector<std::string>;

namespace {

// A clickable picture: its click comes back from the dialog as a reflection.
class LogoControl : public CWnd {
public:
    // Maps the STN_CLICKED that comes back from the dialog as a reflected command; the map chains
    // to CWnd's empty root.
    static const classlib::MessageMap* ClassMessageMap() {
        static const classlib::MessageMapEntry entries[] = {
            classlib::ReflectedCommand(STN_CLICKED, &LogoControl::OnClicked),
        };
        static const classlib::MessageMap map{CWnd::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    // Logs into the form's list, so the test sees the click in order with the form's own handlers.
    void OnClicked() { log->push_back("logo"); }
    Log* log = nullptr;
};

// The base of the form: context help, and a support handler the form's own
// map overrides.
class HelpDialog : public CDialog {
public:
    using CDialog::CDialog;
    // WM_HELP matches on the message alone. FormDialog's IDC_SUPPORT entry hides this one, so
    // "base support" should never be logged.
    static const classlib::MessageMap* ClassMessageMap() {
        static const classlib::MessageMapEntry entries[] = {
            classlib::Message(WM_HELP, &HelpDialog::OnHelpInfo),
            classlib::Command(BN_CLICKED, IDC_SUPPORT, &HelpDialog::OnBaseSupport),
        };
        static const classlib::MessageMap map{CDialog::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    LRESULT OnHelpInfo(WPARAM, LPARAM lParam) {
        // WM_HELP's lParam points to a HELPINFO; the logged id is the control the help was asked
        // for.
        log.push_back("help " + std::to_string(reinterpret_cast<HELPINFO*>(lParam)->iCtrlId));
        return TRUE;
    }
    void OnBaseSupport() { log.push_back("base support"); }
    Log log;
};

class FormDialog : public HelpDialog {
public:
    // The logo shares the form's log.
    FormDialog() : HelpDialog(IDD_FORM) { logo.log = &log; }
    static const classlib::MessageMap* ClassMessageMap() {
        // The range entry makes one handler serve both combo boxes; its commandId handler receives
        // the sending control's id.
        static const classlib::MessageMapEntry entries[] = {
            classlib::Command(BN_CLICKED, IDC_SUPPORT, &FormDialog::OnSupport),
            classlib::CommandRange(CBN_SELCHANGE, IDC_PAPER, IDC_SOURCE, &FormDialog::OnSelChange),
        };
        static const classlib::MessageMap map{HelpDialog::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override {
        // The base runs first and loads the members into the controls. The combo boxes are filled
        // afterwards; the exchange does not touch them.
        CDialog::OnInitDialog();
        for (int id : {IDC_PAPER, IDC_SOURCE}) {
            SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
            SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
        }
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override {
        // Each DDV call follows its DDX call, so a failure falls on that control and MaxChars
        // limits that edit box. DDX_Control binds the logo during the first load.
        DDX_Text(dx, IDC_NAME, name);
        DDV_MaxChars(dx, name, 8);
        DDX_Text(dx, IDC_COPIES, copies);
        DDV_MinMaxInt(dx, copies, 1, 99);
        DDX_Check(dx, IDC_DUPLEX, duplex);
        DDX_Radio(dx, IDC_PORTRAIT, orientation);
        DDX_Radio(dx, IDC_STAPLE, staple);
        DDX_Control(dx, IDC_LOGO, logo);
    }
    void OnSupport() { log.push_back("support"); }
    void OnSelChange(UINT id) { log.push_back("selchange " + std::to_string(id)); }

    // These load as name "Desk", copies "2", duplex checked, the second orientation button checked
    // and the staple button unchecked.
    std::u16string name = u"Desk";
    int copies = 2;
    int duplex = BST_CHECKED;
    int orientation = 1;
    int staple = -1;
    LogoControl logo;
};

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

} // namespace

using ClassLibDialog = ClassLibFixture;

// Expected log: the derived support handler, selchange for the paper box (by index) and the source
// box (by text), help for IDC_COPIES, and the reflected logo click. CBN_DROPDOWN and the name
// box's click code reach no handler. OK then closes the dialog, and both objects end unbound.
TEST_F(ClassLibDialog, MessageMapsCallTheHandlerForTheIdAndCodeThroughTheBaseChain) {
    FormDialog form;
    user.WhenDialogWaits([&](HWND dialog) {
        user.Click(Item(dialog, IDC_SUPPORT));
        user.Choose(Item(dialog, IDC_PAPER), 1);
        user.Choose(Item(dialog, IDC_SOURCE), u"Letter");
        // A code nobody mapped for that control reaches no handler.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PAPER, CBN_DROPDOWN),
                     reinterpret_cast<LPARAM>(Item(dialog, IDC_PAPER)));
        // No map entry takes this code from the name box, and the box is not subclassed, so
        // nothing is logged.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_NAME, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, IDC_NAME)));
        HELPINFO help{};
        help.cbSize = sizeof help;
        help.iContextType = HELPINFO_WINDOW;
        help.iCtrlId = IDC_COPIES;
        // Reaches HelpDialog's WM_HELP entry through the base chain.
        SendMessageW(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        // No dialog entry takes the logo's STN_CLICKED, so Dispatch reflects it to the bound
        // LogoControl.
        user.Click(Item(dialog, IDC_LOGO));
        user.Click(Item(dialog, IDOK));
    });
    EXPECT_EQ(form.DoModal(), IDOK);
    EXPECT_EQ(form.log, (Log{"support", "selchange 1008", "selchange 1009", "help 1002", "logo"}));
    // WM_NCDESTROY unbound both the dialog and the control.
    EXPECT_EQ(form.m_hWnd, nullptr);
    EXPECT_EQ(form.logo.m_hWnd, nullptr); // unbound when its control went
}

TEST_F(ClassLibDialog, DataExchangeLoadsTheControlsAndSavesWhatTheUserChanged) {
    FormDialog form;
    std::u16string shownName, shownCopies;
    UINT shownDuplex = 0;
    std::vector<UINT> shownRadios;
    user.WhenDialogWaits([&](HWND dialog) {
        shownName = TestUser::Text(Item(dialog, IDC_NAME));
        shownCopies = TestUser::Text(Item(dialog, IDC_COPIES));
        shownDuplex = TestUser::CheckState(Item(dialog, IDC_DUPLEX));
        for (int id : {IDC_PORTRAIT, IDC_LANDSCAPE, IDC_SEASCAPE, IDC_STAPLE})
            shownRadios.push_back(TestUser::CheckState(Item(dialog, id)));
        user.Replace(Item(dialog, IDC_NAME), u"Hall");
        // ParseInt trims the spaces, so 12 is saved.
        user.Replace(Item(dialog, IDC_COPIES), u" 12 ");
        user.SetCheck(Item(dialog, IDC_DUPLEX), BST_UNCHECKED);
        // Seascape is the third button of the orientation group, so the saved index is 2.
        user.Click(Item(dialog, IDC_SEASCAPE));
        user.Click(Item(dialog, IDC_STAPLE)); // its own group: the orientation stays
        user.Click(Item(dialog, IDOK));
    });
    ASSERT_EQ(form.DoModal(), IDOK);
    EXPECT_EQ(shownName, u"Desk");
    EXPECT_EQ(shownCopies, u"2");
    EXPECT_EQ(shownDuplex, static_cast<UINT>(BST_CHECKED));
    // orientation 1 checks only Landscape, and staple -1 leaves the staple button unchecked.
    EXPECT_EQ(shownRadios, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}));
    EXPECT_EQ(form.name, u"Hall");
    EXPECT_EQ(form.copies, 12);
    EXPECT_EQ(form.duplex, BST_UNCHECKED);
    EXPECT_EQ(form.orientation, 2);
    // The staple group has one button, at position 0.
    EXPECT_EQ(form.staple, 0);
}

TEST_F(ClassLibDialog, RadioGroupWithNothingCheckedSavesMinusOne) {
    FormDialog form;
    // -1 checks no button on load, and with none checked, save writes -1 back.
    form.orientation = -1;
    std::vector<UINT> shown;
    user.WhenDialogWaits([&](HWND dialog) {
        for (int id : {IDC_PORTRAIT, IDC_LANDSCAPE, IDC_SEASCAPE})
            shown.push_back(TestUser::CheckState(Item(dialog, id)));
        user.Click(Item(dialog, IDOK));
    });
    ASSERT_EQ(form.DoModal(), IDOK);
    EXPECT_EQ(shown, (std::vector<UINT>(3, BST_UNCHECKED)));
    EXPECT_EQ(form.orientation, -1);
}

TEST_F(ClassLibDialog, FailedValidationKeepsTheDialogOpenWithFocusOnTheBadControl) {
    struct Case {
        int control;
        std::u16string text;
        std::u16string message;
    };
    // The copies cases fail in DDX_Text (not a whole number, or beyond the int range) or in
    // DDV_MinMaxInt. The name case fails in DDV_MaxChars, nine characters against eight.
    const Case cases[] = {
        {IDC_COPIES, u"two", u"Please enter a whole number."},
        {IDC_COPIES, u"99999999999", u"Please enter a whole number."}, // beyond the int range
        {IDC_COPIES, u"0", u"Please enter a number from 1 to 99."},
        {IDC_COPIES, u"100", u"Please enter a number from 1 to 99."},
        {IDC_NAME, u"Reception", u"Please enter no more than 8 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // A fresh user for each case, so one case's message boxes are not counted in another.
        platform::TestUser caseUser;
        FormDialog form;
        bool stayedOpen = false;
        HWND focus = nullptr, bad = nullptr;
        std::vector<platform::MessageBoxRecord> boxes;
        caseUser.WhenDialogWaits([&](HWND dialog) {
            bad = Item(dialog, c.control);
            // Typing honours the text limit loading set; the check still guards the value.
            SetWindowTextW(bad, c.text.c_str());
            // The duplex box comes after the failing control in the exchange, so a failure that
            // stops the exchange leaves form.duplex at its loaded value.
            caseUser.SetCheck(Item(dialog, IDC_DUPLEX), BST_UNCHECKED);
            // OK runs UpdateData(TRUE); the failure keeps the dialog open and moves the focus.
            caseUser.Click(Item(dialog, IDOK));
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            focus = GetFocus();
            boxes = caseUser.MessageBoxes();
            // Cancel then closes without saving.
            caseUser.Click(Item(dialog, IDCANCEL));
        });
        EXPECT_EQ(form.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(focus, bad);
        // Only the first failure shows a box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(form.duplex, BST_CHECKED); // the exchange stopped at the failure
    }
}

TEST_F(ClassLibDialog, LoadingLimitsTheTypingOfATextWithAMaximum) {
    FormDialog form;
    std::u16string typed;
    user.WhenDialogWaits([&](HWND dialog) {
        // The limit set on load cuts the typed text to eight characters.
        user.Replace(Item(dialog, IDC_NAME), u"Reception desk");
        typed = TestUser::Text(Item(dialog, IDC_NAME));
        user.Click(Item(dialog, IDOK));
    });
    EXPECT_EQ(form.DoModal(), IDOK);
    EXPECT_EQ(typed, u"Receptio");
    EXPECT_EQ(form.name, u"Receptio");
}

TEST_F(ClassLibDialog, ModelessDialogRunsItsMapAndGoesWithTheObject) {
    HWND parent = CreateWindowExW(0, u"Static", u"Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND window = nullptr;
    {
        FormDialog form;
        // Create sends WM_INITDIALOG before it returns, so m_hWnd is set and the controls are
        // loaded.
        ASSERT_TRUE(form.Create(IDD_FORM, parent));
        window = form.m_hWnd;
        ShowWindow(window, SW_SHOW);
        EXPECT_EQ(TestUser::Text(Item(window, IDC_NAME)), u"Desk");
        // Refused because the object is already bound.
        EXPECT_FALSE(form.Create(IDD_FORM, parent)); // one window per object
        user.Click(Item(window, IDC_SUPPORT));
        EXPECT_EQ(form.log, Log{"support"});
    }
    // The destructor destroyed the window at the end of the scope.
    EXPECT_FALSE(IsWindow(window));
    DestroyWindow(parent);
}

namespace {

// Answers that reach the sender two ways: colours straight from the dialog
// procedure, a program's own message through DWLP_MSGRESULT.
class ColourDialog : public FormDialog {
public:
    static const classlib::MessageMap* ClassMessageMap() {
        static const classlib::MessageMapEntry entries[] = {
            classlib::Message(WM_CTLCOLORSTATIC, &ColourDialog::OnCtlColor),
            classlib::Message(WM_APP + 1, &ColourDialog::OnProgress),
        };
        static const classlib::MessageMap map{FormDialog::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    // The brush handle is the dialog's answer, and Dispatch returns it directly for this message.
    LRESULT OnCtlColor(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(brush); }
    // This answer goes through DWLP_MSGRESULT: 21 sent gives 42.
    LRESULT OnProgress(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
    // The brush belongs to the object and is deleted with it.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ~ColourDialog() override { DeleteObject(brush); }
};

} // namespace

TEST_F(ClassLibDialog, HandlerAnswersReachTheSender) {
    ColourDialog form;
    LRESULT colour = 0, progress = 0;
    user.WhenDialogWaits([&](HWND dialog) {
        colour = SendMessageW(dialog, WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(Item(dialog, IDC_LOGO)));
        progress = SendMessageW(dialog, WM_APP + 1, 21, 0);
        user.Click(Item(dialog, IDCANCEL));
    });
    EXPECT_EQ(form.DoModal(), IDCANCEL);
    EXPECT_EQ(colour, reinterpret_cast<LRESULT>(form.brush));
    EXPECT_EQ(progress, 42);
}
