// The user at the machine's screen, played by a test (or by a script, for
// a program in its own process): it types, clicks, chooses, answers message
// boxes and modal dialogs, and reads what the windows show. Every action
// goes through the messages a real user's input makes, on the calling
// thread, and the thread's messages are handled until it is idle again.
//
// While a TestUser lives, message boxes take its answers (else their
// default button, noted as unanswered) and a modal dialog that waits for
// the user runs the next action given with WhenDialogWaits; a modal dialog
// nobody acts on is cancelled as Esc would, so a test never hangs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/records.h"
#include "platform/win_types.h"

namespace platform {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0; // the MB_* flags, right-to-left reading included
    int answer = 0;
    bool answered = false; // false: the default button answered
};

struct PopupMenuRecord {
    HWND owner = nullptr;
    std::vector<std::u16string> items; // texts in order; a separator is empty
    UINT chosen = 0;                     // 0: dismissed
};

// A common dialog the program opened: "open", "save" or "color", what it
// asked (title, filter pairs joined by '|', initial folder and name, flags),
// and what the user answered.
struct CommonDialogRecord {
    std::u16string kind;
    HWND owner = nullptr;
    std::u16string title;
    std::u16string filter;
    std::u16string initialDir;
    std::u16string initialFile;
    DWORD flags = 0;
    bool answered = false; // false: the user cancelled
    std::u16string file;
    COLORREF color = 0;
};

class TestUser {
public:
    TestUser();
    ~TestUser();
    TestUser(const TestUser&) = delete;
    TestUser& operator=(const TestUser&) = delete;

    // ---- Answers -------------------------------------------------------------------
    // Answers for the next message boxes, in order (IDOK, IDYES...); with a
    // picture name (a plain "<name>.png"), a picture of the box goes first
    // into the test user's pictures folder (TestUserPicturePath).
    void AnswerMessageBox(int answer, std::string picture = {});
    std::vector<MessageBoxRecord> MessageBoxes() const;
    // What to do when the next modal dialog waits for the user (in order).
    void WhenDialogWaits(std::function<void(HWND dialog)> act);
    // The commands to pick in the next popup menus, in order (0 dismisses
    // one); a menu with no answer given is dismissed.
    void ChooseMenuItem(UINT command);
    std::vector<PopupMenuRecord> PopupMenus() const;
    // Captions of modal dialogs nobody acted on (cancelled).
    std::vector<std::u16string> UnansweredDialogs() const;

    // Answers for the next file dialogs (a Windows path, and the file type
    // chosen in the filter list, from 1; 0 keeps the one offered) and colour
    // dialogs, in order; a dialog with no answer left is cancelled.
    void AnswerFileDialog(std::u16string path, DWORD fileType = 0);
    void AnswerColorDialog(COLORREF color);
    std::vector<CommonDialogRecord> CommonDialogs() const;

    // ---- Property sheets (the frame's window) ---------------------------------------
    // Clicks the page's tab; false when the page shown refused to be left.
    bool ChoosePage(HWND sheet, int index);
    // Clicks IDOK, IDCANCEL, IDC_APPLY_BUTTON or IDHELP of the sheet.
    bool PressSheetButton(HWND sheet, int id);
    static HWND CurrentPage(HWND sheet);
    // A control of the page shown.
    static HWND PageItem(HWND sheet, int id);

    // ---- Acting (false when the control cannot take the action) -----------------
    bool Focus(HWND control);
    // Types one character at a time into the focused control (focusing it first).
    bool Type(HWND control, std::u16string_view text);
    // Selects all of the control's text, as tabbing into it does, then types.
    bool Replace(HWND control, std::u16string_view text);
    bool PressKey(HWND window, UINT virtualKey, bool shift = false, bool control = false);
    // A link control is clicked on its first link.
    bool Click(HWND control);
    // Clicks link `index` of a link control (false when it has none such).
    bool ClickLink(HWND control, int index);
    // Clicks the control at a point of its client area (a list view's cell).
    bool ClickAt(HWND control, POINT at);
    bool DoubleClick(HWND control);
    // Clicks a check box until it shows `state` (BST_CHECKED...).
    bool SetCheck(HWND button, UINT state);
    // Chooses an item of a combo box or list box as a click on it would.
    bool Choose(HWND control, int index);
    bool Choose(HWND control, std::u16string_view itemText);
    // Clicks an up-down's arrow `steps` times (up when positive).
    bool Spin(HWND upDown, int steps);
    bool Slide(HWND trackbar, int position);
    bool SelectTab(HWND tab, int index);
    // Picks a date in a date picker's calendar (null: clears its check box, "no date").
    bool PickDate(HWND picker, const SYSTEMTIME* date);
    // Moves the mouse onto the control at a point of its client area (a
    // WM_MOUSEMOVE); null moves it off every window. Windows tracking the
    // mouse hear they were left. Clicks move the mouse where they click.
    bool MoveMouse(HWND control, POINT at);
    // Turns the mouse wheel over the control by `notches` (away from the user when positive).
    bool TurnWheel(HWND control, int notches);
    // A list view's item check box, and a click on a column's header.
    bool CheckItem(HWND listView, int item);
    bool ClickColumn(HWND listView, int column);
    // Handles the thread's messages until none is left (timers not yet due wait).
    void PumpUntilIdle();
    // Lets `ms` pass on the virtual clock and handles what became due.
    void Wait(ULONGLONG ms);

    // ---- Reading -------------------------------------------------------------------
    static std::u16string Text(HWND window);
    // The lines a static text control shows, broken where it breaks them.
    static std::vector<std::u16string> ShownLines(HWND staticText);
    static UINT CheckState(HWND button);
    static bool IsEnabled(HWND window);
    static bool IsVisible(HWND window);
    // Items of a combo box, list box, tab control or list view (first column).
    static std::vector<std::u16string> Items(HWND comboOrList);
    static int Selection(HWND comboOrListOrTab);
    // What the tip of the control would say as the mouse rests on it: the
    // text of the first active tooltip of this process with a tool for it
    // (asking the tool's window when it supplies the text); empty when none.
    static std::u16string TooltipText(HWND control);
};

// A program running in its own process plays the script the machine holds
// for it, as its test user: <machine>/testuser/<program file name>.script,
// UTF-8, one command a line, taken when the program first waits for the
// user (a modal dialog or a message box):
//   dialog                       the commands up to the next "dialog" (or
//                                "window") act on the next modal dialog that waits
//   window                       the commands up to the next block act on the
//                                program's active window when its own message
//                                loop (GetMessageW) next waits, as a modeless
//                                dialog that is a program's main window does
//   closing                      the commands up to the next block act on the
//                                program's next top-level window that is hidden,
//                                as it was last drawn (a splash that goes by
//                                itself), before anything more is handled
//   type|replace <id> <text>     typing into the dialog's control <id>
//   click <id> [<link index>] | check <id> <state> | choose <id> <item text> | spin <id> <steps>
//   tab <id> <index> | key <virtual key number> | read <id>
//   wait <ms>                    lets time pass on the virtual clock
//   waitfor <id>                 handles messages until a control <id> shows
//                                (of the dialog, or of a page it hosts), the
//                                dialog ends, nothing more can show (on the
//                                virtual clock, no other thread left) or
//                                ten minutes passed; the commands of a dialog
//                                that ended are not done
//   rows <id>                    reads a list view's rows
//   checkitem <id> <row> <state> clicks a list view row's box until it shows
//                                <state> (1 ticked, 0 not)
//   clickcell <id> <row> <column> clicks the middle of a list view's cell
//   picture <name>.png           a picture of the dialog's top-level window as
//                                the user sees it, into the pictures folder
//                                beside the script (a plain file name)
//   answer <button id> [<name>.png]  the answer to the next message box, with
//                                a picture of the box first when named
//   menu <command id>            the choice in the next popup menu
// The program writes what "read" found ("read <id> <text>"), each row that
// "rows" found ("row <id> <index> <ticked 0/1> <cell>|<cell>..."), every message
// box ("box <answer> <caption>|<text>"), every popup menu ("menu <chosen>
// <item>|<item>...") and each dialog nobody acted on
// ("unanswered <caption>") and each picture ("picture <name>", or "picture
// failed|refused <name>", a failure for lack of room ending in
// kPictureNoRoom) to <...>.result beside the script.
std::filesystem::path TestUserScriptPath(std::u16string_view programFileName);
std::filesystem::path TestUserResultPath(std::u16string_view programFileName);
std::filesystem::path TestUserPicturePath(const std::string& name);

inline constexpr char kPictureNoRoom[] = " (the disk is full)";
// The note of a picture saved into `file` or not ("picture <name>", "picture
// failed <name>"), with kPictureNoRoom when the disk had no room for it.
// Asked at once, while the failed picture's partial file still fills the disk.
std::string PictureNote(bool taken, const std::string& name, const std::filesystem::path& file);

} // namespace platform
