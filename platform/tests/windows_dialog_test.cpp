// Dialogs from templates: what windres compiled, modal and modeless
// dialogs, the dialog manager's keys, message boxes, bad templates.
#include <filesystem>
#include <fstream>
#include <vector>

#include "windows_fixture.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/window_picture.h"
#include "platform/window_registry.h"

namespace {

using Dialogs = WindowsDialogFixture;

std::vector<std::uint8_t> TemplateBytes(HMODULE module, int id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
    return data ? std::vector<std::uint8_t>(data, data + SizeofResource(module, found)) : std::vector<std::uint8_t>{};
}

TEST_F(Dialogs, TemplatesReadAsTheScriptSaysThem) {
    struct Item {
        WORD classNumber;
        const char16_t* className;
        DWORD id;
        SHORT x, y, cx, cy;
        DWORD styleBits;
    };
    struct Case {
        int id;
        bool extended;
        const char16_t* title;
        std::vector<Item> items;
    } cases[] = {
        {IDD_CLASSIC, false, u"Classic",
         {{0x82, nullptr, 0xFFFF, 7, 9, 40, 8, SS_LEFT},
          {0x81, nullptr, IDC_NAME, 50, 7, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
          {0x80, nullptr, IDOK, 50, 60, 50, 14, BS_DEFPUSHBUTTON},
          {0x80, nullptr, IDCANCEL, 104, 60, 50, 14, BS_PUSHBUTTON}}},
        {IDD_UNKNOWN_CLASS, true, u"Unknown", {{0, u"NoSuchClass", IDC_NOTE, 5, 5, 50, 10, WS_TABSTOP}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        platform::DialogTemplate t;
        DWORD error = 0;
        ASSERT_TRUE(platform::LoadDialogTemplate(module, MAKEINTRESOURCEW(c.id), t, error));
        EXPECT_EQ(t.extended, c.extended);
        EXPECT_EQ(t.title, c.title);
        EXPECT_TRUE(t.hasFont);
        EXPECT_EQ(t.pointSize, 8);
        EXPECT_EQ(t.typeface, u"MS Shell Dlg");
        ASSERT_EQ(t.items.size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            auto& got = t.items[i];
            auto& want = c.items[i];
            EXPECT_EQ(got.id, want.id);
            if (want.className) // windres writes class names in capitals
                EXPECT_TRUE(platform::EqualsNoCase(got.windowClass.name, want.className));
            else
                EXPECT_EQ(got.windowClass.number, want.classNumber);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
            EXPECT_EQ(got.style & want.styleBits, want.styleBits);
            EXPECT_TRUE(got.style & WS_CHILD);
        }
    }
    platform::DialogTemplate controls;
    DWORD error = 0;
    ASSERT_TRUE(platform::LoadDialogTemplate(module, MAKEINTRESOURCEW(IDD_CONTROLS), controls, error));
    ASSERT_EQ(controls.items.size(), 16u);
    EXPECT_TRUE(platform::EqualsNoCase(controls.items[2].windowClass.name, u"msctls_updown32"));
    EXPECT_EQ(controls.items[2].style & (UDS_SETBUDDYINT | UDS_AUTOBUDDY), DWORD(UDS_SETBUDDYINT | UDS_AUTOBUDDY));
}

TEST_F(Dialogs, TemplateRunningPastItsBytesMakesNoDialog) {
    auto bytes = TemplateBytes(module, IDD_CONTROLS);
    ASSERT_GT(bytes.size(), 100u);
    // Every cut short of the end runs out inside the header, a string or an item.
    for (std::size_t n = 0; n < bytes.size() - 1; n += 3) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        SetLastError(0);
        EXPECT_EQ(CreateDialogIndirectParamW(module, cut.data(), static_cast<DWORD>(n), nullptr, nullptr, 0), nullptr)
            << n;
        EXPECT_NE(GetLastError(), 0u);
    }
    EXPECT_EQ(DialogBoxIndirectParamW(module, bytes.data(), 10, nullptr, nullptr, 0), -1);
}

TEST_F(Dialogs, UnknownClassOrTemplateFailsCleanly) {
    SetLastError(0);
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_UNKNOWN_CLASS), nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));
    EXPECT_EQ(FindWindowW(nullptr, u"Unknown"), nullptr); // nothing left behind
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

INT_PTR NameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemTextW(dialog, IDC_NAME, reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            EndDialog(dialog, 100 + GetWindowTextLengthW(GetDlgItem(dialog, IDC_NAME)));
        else if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_NOTIFY:
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 55);
        return TRUE;
    default:
        return FALSE;
    }
}

HWND MainWindow() {
    return CreateWindowExW(0, WC_DIALOG, u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST_F(Dialogs, ModalDialogDrivenByTheUserReturnsItsEndDialogValue) {
    HWND owner = MainWindow();
    bool ownerDisabled = false;
    LONG_PTR focusAtStart = 0;
    user.WhenDialogWaits([&](HWND dialog) {
        ownerDisabled = !IsWindowEnabled(owner);
        focusAtStart = GetWindowLongPtrW(GetFocus(), GWLP_ID);
        HWND name = GetDlgItem(dialog, IDC_NAME);
        EXPECT_EQ(user.Text(name), u"Initial");
        // Focused as the dialog manager does it: the text is selected, typing replaces it.
        user.Type(name, u"Fax 1");
        EXPECT_EQ(user.Text(name), u"Fax 1");
        user.PressKey(name, VK_RETURN); // the default button
    });
    INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), owner, NameDialog,
                                     reinterpret_cast<LPARAM>(u"Initial"));
    EXPECT_EQ(result, 105);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(focusAtStart, IDC_NAME);
    EXPECT_EQ(FindWindowW(nullptr, u"Classic"), nullptr); // destroyed when it ended

    // Esc cancels; a dialog nobody acts on is cancelled the same way and noted.
    user.WhenDialogWaits([&](HWND dialog) { user.PressKey(GetDlgItem(dialog, IDC_NAME), VK_ESCAPE); });
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), owner, NameDialog, 0), IDCANCEL);
    EXPECT_TRUE(user.UnansweredDialogs().empty());
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), owner, NameDialog, 0), IDCANCEL);
    EXPECT_EQ(user.UnansweredDialogs(), (std::vector<std::u16string>{u"Classic"}));
    DestroyWindow(owner);
}

TEST_F(Dialogs, ModelessDialogUnitsFontAndMessageResult) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, NameDialog,
                                     reinterpret_cast<LPARAM>(u""));
    ASSERT_NE(dialog, nullptr);
    HWND name = GetDlgItem(dialog, IDC_NAME);
    RECT expected{50, 7, 150, 19};
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    RECT got;
    GetWindowRect(name, &got);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.right, expected.right);
    EXPECT_EQ(got.bottom, expected.bottom);
    EXPECT_GT(expected.right - expected.left, 100); // 100 units are more than 100 pixels at 8 points
    EXPECT_EQ(SendMessageW(name, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);

    // A dialog procedure answers through DWLP_MSGRESULT; DWLP_USER is its own.
    NMHDR header{name, IDC_NAME, 0};
    EXPECT_EQ(SendMessageW(dialog, WM_NOTIFY, IDC_NAME, reinterpret_cast<LPARAM>(&header)), 55);
    SetWindowLongPtrW(dialog, DWLP_USER, 1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 1234);
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));

    // A page (a dialog that is a control) sits inside; Tab reaches its controls.
    HWND page = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_PAGE), dialog, nullptr, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), dialog);
    ShowWindow(page, SW_SHOW);
    HWND pageEdit = GetDlgItem(page, IDC_NAME);
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, IDCANCEL), FALSE), pageEdit);
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(pageEdit));
}

TEST_F(Dialogs, MessageBoxesAreAnsweredAndRecorded) {
    HWND owner = MainWindow();
    user.AnswerMessageBox(IDNO);
    user.AnswerMessageBox(IDOK); // not a button of the next box: its default answers
    EXPECT_EQ(MessageBoxW(owner, u"Delete the contact?", u"Fax", MB_YESNO | MB_ICONQUESTION | MB_RTLREADING), IDNO);
    EXPECT_EQ(MessageBoxW(owner, u"Retry?", u"Fax", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"Done", nullptr, MB_OK), IDOK);
    auto boxes = user.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, u"Delete the contact?");
    EXPECT_EQ(boxes[0].caption, u"Fax");
    EXPECT_EQ(boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION | MB_RTLREADING));
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_FALSE(boxes[1].answered);
    EXPECT_EQ(boxes[2].caption, u"Error"); // Windows' caption when none is given
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

} // namespace

namespace {

// The fixture program in its own process (`arguments` after its name),
// with this script for its user: its exit code and what the user noted.
struct ScriptedRun {
    DWORD code = 0;
    std::string noted;
};
ScriptedRun RunScripted(const std::string& script, const std::u16string& arguments = u"") {
    platform_testing::InstallProgram("dialog_program", u"C:\\Fax\\Program.exe");
    auto path = platform::TestUserScriptPath(u"C:\\Fax\\Program.exe");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << script;
    ScriptedRun run;
    run.code = platform_testing::RunMachineCommand(u"C:\\Fax\\Program.exe" + arguments);
    std::ifstream in(platform::TestUserResultPath(u"Program.exe"));
    run.noted.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST_F(Dialogs, ProgramInItsOwnProcessPlaysItsScript) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "type 200 Fax 1\n"
                                        "read 200\n"
                                        "key 13\n"
                                        "answer 1\n");
    EXPECT_EQ(run.code, 105u); // the dialog's EndDialog value
    EXPECT_EQ(run.noted, "read 200 Fax 1\nbox 1 Program|Saved\n");
}

// The user takes pictures of the dialog by plain file name only.
TEST_F(Dialogs, ScriptTakesPicturesByPlainName) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "type 200 Fax 1\n"
                                        "picture typed.png\n"
                                        "picture ../escape.png\n"
                                        "key 13\n"
                                        "answer 1\n");
    EXPECT_EQ(run.code, 105u);
    EXPECT_EQ(run.noted, "picture typed.png\npicture refused ../escape.png\nbox 1 Program|Saved\n");
    platform::Picture picture;
    ASSERT_TRUE(platform::LoadPicturePng(platform::TestUserPicturePath("typed.png"), picture));
    EXPECT_GT(picture.width, 100);
    EXPECT_FALSE(std::filesystem::exists(platform::TestUserPicturePath("typed.png").parent_path().parent_path() /
                                         "escape.png"));
}

// What goes without waiting for the user is pictured as it goes: the
// dialog, as it was last drawn, as it ends and is hidden ("closing"), then
// the message box the program shows after it, before its answer.
TEST_F(Dialogs, ScriptPicturesABoxAndAWindowAsTheyGo) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "type 200 Fax 1\n"
                                        "key 13\n"
                                        "answer 1 saved.png\n"
                                        "closing\n"
                                        "picture last.png\n");
    EXPECT_EQ(run.code, 105u);
    EXPECT_EQ(run.noted, "picture last.png\npicture saved.png\nbox 1 Program|Saved\n");
    platform::Picture box, last;
    ASSERT_TRUE(platform::LoadPicturePng(platform::TestUserPicturePath("saved.png"), box));
    ASSERT_TRUE(platform::LoadPicturePng(platform::TestUserPicturePath("last.png"), last));
    EXPECT_GT(box.width, 100);
    EXPECT_GT(last.width, 100);
    EXPECT_NE(box.pixels, last.pixels);
}

// A modeless dialog as the program's main window, in the program's own
// loop: the script's "window" block acts on it there.
TEST_F(Dialogs, ScriptActsOnAProgramsOwnWindowInItsLoop) {
    const ScriptedRun run = RunScripted("window\n"
                                        "type 200 Fax 12\n"
                                        "picture main.png\n"
                                        "click 1\n",
                                        u" modeless");
    EXPECT_EQ(run.code, 106u);
    EXPECT_EQ(run.noted, "picture main.png\n");
    platform::Picture picture;
    EXPECT_TRUE(platform::LoadPicturePng(platform::TestUserPicturePath("main.png"), picture));
}

// A dialog that has ended is gone for the user, though its window stays
// until its loop sees the end: what the script says after that is not
// done (a wizard that restarts itself in another language plays the
// script again in its new process).
TEST_F(Dialogs, ScriptStopsWhenItsDialogEnds) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "type 200 Fax 1\n"
                                        "key 13\n"
                                        "read 200\n"
                                        "picture ended.png\n"
                                        "waitfor 9999\n"
                                        "answer 1\n");
    EXPECT_EQ(run.code, 105u);
    EXPECT_EQ(run.noted, "box 1 Program|Saved\n");
    EXPECT_FALSE(std::filesystem::exists(platform::TestUserPicturePath("ended.png")));
}

// The user may let time pass and wait for a control before acting; a
// control that is there already is no reason to wait.
TEST_F(Dialogs, ScriptWaitsBeforeActing) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "wait 1500\n"
                                        "waitfor 200\n"
                                        "type 200 Fax\n"
                                        "key 13\n"
                                        "answer 1\n");
    EXPECT_EQ(run.code, 103u);
}

// The user reads a list view's rows, sets their boxes (a box already as
// asked is left alone) and clicks a cell.
TEST_F(Dialogs, ScriptReadsTicksAndClicksListRows) {
    const ScriptedRun run = RunScripted("dialog\n"
                                        "rows 216\n"
                                        "checkitem 216 0 0\n"
                                        "checkitem 216 1 1\n"
                                        "checkitem 216 1 1\n"
                                        "clickcell 216 1 1\n"
                                        "read 200\n"
                                        "rows 216\n"
                                        "key 13\n",
                                        u" rows");
    EXPECT_EQ(run.code, 102u); // row 0 unticked, row 1 ticked
    EXPECT_EQ(run.noted, "row 216 0 1 Office|10.0.0.5\n"
                         "row 216 1 0 Lab|10.0.0.6\n"
                         "read 200 activated 1 1\n"
                         "row 216 0 0 Office|10.0.0.5\n"
                         "row 216 1 1 Lab|10.0.0.6\n");
}

} // namespace
