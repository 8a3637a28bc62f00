// Property pages and sheets of the class layer: the sheet's notifications
// reach the pages' virtual functions, and their answers steer the sheet.
#include <string>
#include <vector>

#include "classlib/property_page.h"
#include "classlib_fixture.h"
#include "platform/controls.h"

using platform::TestUser;
using Log = std::vector<std::string>;

namespace {

// Records every notification; the answers come from the test.
class RecordingPage : public CPropertyPage {
public:
    // The log is held by reference, so it must outlive the page; both pages of a test share one
    // log, which is how the tests see the order of calls across pages.
    RecordingPage(UINT templateId, std::string name, Log& log) : CPropertyPage(templateId), name_(name), log_(log) {}

    BOOL OnSetActive() override {
        log_.push_back(name_ + " set-active");
        return CPropertyPage::OnSetActive();
    }
    // The base's answer is logged after it runs; the tests expect it to refuse when the page's
    // data exchange fails, as when copies is "0", and the refusal is logged as "kill-active
    // refused".
    BOOL OnKillActive() override {
        BOOL leave = CPropertyPage::OnKillActive();
        log_.push_back(name_ + (leave ? " kill-active" : " kill-active refused"));
        return leave;
    }
    // FALSE here keeps the sheet open after OK or Apply; the second test starts with the name page
    // answering FALSE.
    BOOL OnApply() override {
        log_.push_back(name_ + " apply");
        return applyAnswer;
    }
    void OnReset() override { log_.push_back(name_ + " reset"); }
    // FALSE keeps the sheet open after Cancel; TRUE lets it close.
    BOOL OnQueryCancel() override {
        log_.push_back(name_ + " query-cancel");
        return cancelAnswer;
    }
    BOOL applyAnswer = TRUE;
    BOOL cancelAnswer = TRUE;

private:
    std::string name_;
    Log& log_;
};

class NamePage : public RecordingPage {
public:
    explicit NamePage(Log& log) : RecordingPage(IDD_PAGE_NAME, "name", log) {}
    // Moves the name text and the duplex check box between the members and the page's controls, in
    // the direction the exchange asks for.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_NAME, name);
        DDX_Check(dx, IDC_DUPLEX, duplex);
    }
    std::u16string name = u"Desk";
    int duplex = BST_UNCHECKED;
};

class CopiesPage : public RecordingPage {
public:
    explicit CopiesPage(Log& log) : RecordingPage(IDD_PAGE_COPIES, "copies", log) {}
    // The map chains to CPropertyPage's map, so notifications this page does not list still reach
    // the base's handlers.
    static const classlib::MessageMap* ClassMessageMap() {
        static const classlib::MessageMapEntry entries[] = {
            classlib::Command(EN_CHANGE, IDC_COPIES, &CopiesPage::OnCopiesChanged),
        };
        static const classlib::MessageMap map{CPropertyPage::ClassMessageMap(), entries};
        return &map;
    }
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    // The copies text is read first, then checked to lie in 1..99; a value of 0 fails the check,
    // which makes leaving the page refused. DDX_Radio stores the index within the group that
    // starts at IDC_PORTRAIT, so 0 is portrait and 1 is landscape.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_COPIES, copies);
        DDV_MinMaxInt(dx, copies, 1, 99);
        DDX_Radio(dx, IDC_PORTRAIT, orientation);
    }
    // Each edit of the copies field marks the page modified, which is what enables the sheet's
    // Apply button checked through applyLit.
    void OnCopiesChanged() { SetModified(); }
    int copies = 1;
    int orientation = 0;
};

HWND ApplyButton(HWND sheet) { return GetDlgItem(sheet, IDC_APPLY_BUTTON); }

} // namespace

using ClassLibSheet = ClassLibFixture;

TEST_F(ClassLibSheet, PagesAnswerActivationRefusalApplyAndCancelThroughTheirVirtuals) {
    Log log;
    NamePage name(log);
    CopiesPage copies(log);
    CPropertySheet sheet(u"Fax");
    sheet.AddPage(&name);
    sheet.AddPage(&copies);

    Log afterStart, afterRefusal;
    bool refusedStays = false, applyLit = false, applyAfterApply = true;
    HWND refusedFocus = nullptr, copiesEdit = nullptr;
    user.WhenDialogWaits([&](HWND frame) {
        // Taken when the sheet first waits: only the first page has been activated, so the copies
        // page has logged nothing yet.
        afterStart = log;
        EXPECT_TRUE(user.ChoosePage(frame, 1));
        copiesEdit = TestUser::PageItem(frame, IDC_COPIES);
        EXPECT_EQ(TestUser::Text(copiesEdit), u"1");
        EXPECT_EQ(TestUser::CheckState(TestUser::PageItem(frame, IDC_PORTRAIT)), static_cast<UINT>(BST_CHECKED));
        user.Replace(copiesEdit, u"0");
        applyLit = TestUser::IsEnabled(ApplyButton(frame));
        // Cleared so that afterRefusal holds only what the refused page switch logs.
        log.clear();
        // A refused switch makes ChoosePage return false and leaves the copies page current, with
        // the focus on the copies field.
        refusedStays = !user.ChoosePage(frame, 0) && TestUser::CurrentPage(frame) == copies.m_hWnd;
        refusedFocus = GetFocus();
        afterRefusal = log;
        // The failed check shows a message box; answering it lets the script go on.
        user.AnswerMessageBox(IDOK);
        user.Replace(copiesEdit, u"3");
        user.Click(TestUser::PageItem(frame, IDC_LANDSCAPE));
        // Cleared so that the final log starts at Apply: the shown page is left, every page
        // applies in order, the shown page is activated again, then Cancel queries and resets the
        // pages.
        log.clear();
        user.PressSheetButton(frame, IDC_APPLY_BUTTON);
        applyAfterApply = TestUser::IsEnabled(ApplyButton(frame));
        user.PressSheetButton(frame, IDCANCEL);
    });
    // The result is 1 although the sheet closes by Cancel, because Apply already saved changes.
    INT_PTR result = sheet.DoModal();

    EXPECT_EQ(result, 1); // Apply saved changes before Cancel
    EXPECT_EQ(afterStart, Log{"name set-active"});
    EXPECT_TRUE(applyLit);
    EXPECT_TRUE(refusedStays);
    EXPECT_EQ(refusedFocus, copiesEdit);
    EXPECT_EQ(afterRefusal, Log{"copies kill-active refused"});
    EXPECT_FALSE(applyAfterApply);
    // Apply asks the page shown to show itself again.
    EXPECT_EQ(log, (Log{"copies kill-active", "name apply", "copies apply", "copies set-active", "copies query-cancel",
                        "name reset", "copies reset"}));
    EXPECT_EQ(copies.copies, 3);
    EXPECT_EQ(copies.orientation, 1);
    // Once DoModal returns, the pages no longer own windows.
    EXPECT_EQ(name.m_hWnd, nullptr);
}

TEST_F(ClassLibSheet, RefusedApplyOrCancelKeepsTheSheetOpen) {
    Log log;
    NamePage name(log);
    CopiesPage copies(log);
    // The name page refuses both apply and cancel, so OK and then Cancel must each leave the sheet
    // open until applyAnswer is set to TRUE.
    name.applyAnswer = FALSE;
    name.cancelAnswer = FALSE;
    CPropertySheet sheet(u"Fax");
    sheet.AddPage(&name);
    sheet.AddPage(&copies);

    bool openAfterOk = false, openAfterCancel = false;
    user.WhenDialogWaits([&](HWND frame) {
        user.Replace(TestUser::PageItem(frame, IDC_NAME), u"Hall");
        user.PressSheetButton(frame, IDOK);
        openAfterOk = IsWindow(frame) && IsWindowVisible(frame);
        user.PressSheetButton(frame, IDCANCEL);
        openAfterCancel = IsWindow(frame) && IsWindowVisible(frame);
        name.applyAnswer = TRUE;
        user.PressSheetButton(frame, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), 1);
    EXPECT_TRUE(openAfterOk);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(name.name, u"Hall"); // saved by the kill-active before apply
}

TEST_F(ClassLibSheet, PagesComeFromTheResourceModuleCurrentWhenTheSheetOpens) {
    Log log;
    NamePage name(log);
    CPropertySheet sheet(u"Fax");
    sheet.AddPage(&name);
    // With no resource handle, resources come from the program's own module, which lacks the page
    // template, so the sheet fails to open and DoModal gives -1.
    AfxSetResourceHandle(nullptr); // the program itself holds no such page
    EXPECT_EQ(sheet.DoModal(), -1);
}
