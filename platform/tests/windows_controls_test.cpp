// Controls keep Windows' notification rules: what the program does through
// messages tells nobody, what the user does tells the parent.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "platform/controls.h"
#include "platform/tooltips.h"
#include "windows_fixture.h"

namespace {

// What the dialog's parent side heard, one line each.
std::vector<std::string> heard;
// Answers the dialog gives to WM_NOTIFY codes (DWLP_MSGRESULT), by code.
std::vector<std::pair<UINT, LONG_PTR>> refusals;

// Builds a WM_COMMAND line in the same form Recording stores, so expected vectors compare equal
// string for string; for example, Cmd(IDC_COPIES, EN_CHANGE) gives "cmd", the ID and the code.
std::string Cmd(int id, int code) { return "cmd " + std::to_string(id) + " " + std::to_string(code); }
// A zero delta adds nothing, so only a nonzero UDN_DELTAPOS delta appears: Note(id, UDN_DELTAPOS,
// -1) ends in " -1". The code is printed as a signed int, so negative notification codes come out
// with their sign.
std::string Note(int id, UINT code, int delta = 0) {
    return "notify " + std::to_string(id) + " " + std::to_string(static_cast<int>(code)) +
           (delta ? " " + std::to_string(delta) : "");
}
std::string Scroll(int id, int code) { return "scroll " + std::to_string(id) + " " + std::to_string(code); }

// Dialog procedure that records each notification as one line in `heard`. For any WM_NOTIFY code
// listed in `refusals`, it stores the paired answer in DWLP_MSGRESULT, which the control reads as
// the dialog's reply. It returns TRUE for every message it records and FALSE for all others, so
// the dialog manager's defaults still run for those.
INT_PTR Recording(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Returning TRUE lets the dialog manager set the initial focus; several rules expect
    // IDC_COPIES to hold it, because they hear its EN_KILLFOCUS on the first click.
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // The control ID comes from the low word and the notification code from the high word.
        heard.push_back(Cmd(LOWORD(wParam), HIWORD(wParam)));
        return TRUE;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // With LPSTR_TEXTCALLBACKW the tooltip asks for its text through TTN_GETDISPINFOW each
        // time it shows. The answer points at a string literal, so the text outlives this call.
        if (hdr->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            info->lpszText = const_cast<LPWSTR>(u"Prints on both sides");
            // DWLP_USER is zero unless a rule sets it, so by default no flag is added and the
            // tooltip asks again next time.
            info->uFlags |= static_cast<UINT>(GetWindowLongPtrW(dialog, DWLP_USER)); // TTF_DI_SETITEM when asked
        }
        // Only up-down notifications carry a delta; every other code records zero, which Note
        // leaves off.
        int delta = hdr->code == UDN_DELTAPOS ? reinterpret_cast<NMUPDOWN*>(lParam)->iDelta : 0;
        // A tool that is a window is named by its handle.
        bool byHandle = hdr->code == TTN_GETDISPINFOW && (reinterpret_cast<NMTTDISPINFOW*>(lParam)->uFlags & TTF_IDISHWND);
        // With TTF_IDISHWND, idFrom holds the tool's window handle, not an ID. Converting it with
        // GetDlgCtrlID lets expected lines name IDC_DUPLEX rather than a handle.
        int id = byHandle ? GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom)) : static_cast<int>(hdr->idFrom);
        heard.push_back(Note(id, hdr->code, delta));
        // Every matching entry writes its answer, so if a code were listed twice, the last entry
        // would win.
        for (auto& [code, answer] : refusals)
            if (code == hdr->code)
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    case WM_HELP: {
        auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        // The help is counted as properly named only if it came from a window and its handle is
        // the dialog item with that ID; otherwise the line says so and fails the comparison.
        bool named = info->iContextType == HELPINFO_WINDOW &&
                     GetDlgItem(dialog, info->iCtrlId) == static_cast<HWND>(info->hItemHandle);
        heard.push_back("help " + std::to_string(info->iCtrlId) + (named ? "" : " (not its handle)"));
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // For scroll messages from a control, lParam is the control's handle and the low word of
        // wParam is the scroll code. Horizontal and vertical messages produce the same line.
        heard.push_back(Scroll(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam)));
        return TRUE;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // CtlType tells the kind of owner-drawn control, for example ODT_BUTTON for the drawn
        // button in OwnerDrawnAndColouredPainting.
        heard.push_back("draw " + std::to_string(dis->CtlID) + " " + std::to_string(dis->CtlType));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Puts text on the clipboard as another program would.
void PutText(std::u16string_view text) {
    // ASSERT_TRUE inside a void function returns early, so a failed open skips the rest instead of
    // writing to a clipboard this thread does not hold.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // One extra unit of room: for "Fax\0hidden" (10 units) this gives 22 bytes, the GlobalSize
    // that OneThreadAtATimeOwningItsBlocks checks.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    auto* units = static_cast<WCHAR*>(GlobalLock(block));
    std::copy(text.begin(), text.end(), units);
    GlobalUnlock(block);
    // The block now belongs to the clipboard and is not freed here; the clipboard test shows that
    // EmptyClipboard frees it.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    CloseClipboard();
}

class Controls : public WindowsDialogFixture {
protected:
    void SetUp() override {
        WindowsDialogFixture::SetUp();
        // Creates a modeless dialog whose procedure is Recording, so every notification from its
        // controls lands in `heard`.
        dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, Recording, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        // Showing and pumping deliver any notifications caused by creation before both globals are
        // cleared. Clearing is needed because the globals outlive each test and would otherwise
        // carry lines and refusals over.
        user.PumpUntilIdle();
        heard.clear();
        refusals.clear();
    }
    void TearDown() override {
        // The dialog is destroyed before the base fixture tears down, while the machinery it was
        // created on still exists.
        DestroyWindow(dialog);
        WindowsDialogFixture::TearDown();
    }

public:
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
    }
    // Each text goes out as lParam of the given message, so the same helper fills a combo box with
    // CB_ADDSTRING and a list box with LB_ADDSTRING.
    void AddItems(int id, UINT message, std::initializer_list<const char16_t*> items) {
        for (auto* text : items)
            Send(id, message, 0, reinterpret_cast<LPARAM>(text));
    }
    // A tooltip owned by the dialog with a tool for control `id`, its text
    // supplied on request, as the printer's pages make theirs.
    HWND AddTooltip(int id) {
        HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   0, 0, 0, 0, dialog, nullptr, nullptr, nullptr);
        // With TTF_IDISHWND the tool is named by the control's handle, as Recording expects, and
        // TTF_SUBCLASS lets the tooltip see that control's mouse messages itself.
        TOOLINFOW tool{sizeof tool, TTF_IDISHWND | TTF_SUBCLASS, dialog, reinterpret_cast<UINT_PTR>(Item(id))};
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
        return tip;
    }
    HWND AddDatePicker() {
        // The picker gets control ID 300 through the hMenu argument, which is how the date rule
        // finds it again with Item(300).
        return CreateWindowExW(0, DATETIMEPICK_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_RIGHTALIGN, 7,
                               140, 100, 14, dialog, reinterpret_cast<HMENU>(300), nullptr, nullptr);
    }
    HWND dialog = nullptr;
};

// One table-driven case: `act` drives the dialog, `expected` builds the lines `heard` must then
// hold, and `check`, when not null, runs further assertions after that comparison.
struct Rule {
    const char* name;
    std::function<void(Controls&)> act;
    std::function<std::vector<std::string>()> expected;
    std::function<void(Controls&)> check;
};

class ControlRules : public Controls, public ::testing::WithParamInterface<Rule> {};

TEST_P(ControlRules, NotificationsAsWindowsSendsThem) {
    // The order matters: `heard` is compared right after `act`, so anything `check` then triggers
    // (such as EM_UNDO in the clipboard rule) is never counted.
    GetParam().act(*this);
    EXPECT_EQ(heard, GetParam().expected());
    if (GetParam().check)
        GetParam().check(*this);
}

using platform::TestUser;

// Each entry becomes one instance of NotificationsAsWindowsSendsThem, named after its first field.
const Rule kRules[] = {
    {"EditSetTextNotifiesChange", [](Controls& c) { SetDlgItemTextW(c.dialog, IDC_COPIES, u"12"); },
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_UPDATE), Cmd(IDC_COPIES, EN_CHANGE)}; }, nullptr},
    {"EditSelectionAndLimitTellNobody",
     [](Controls& c) {
         c.Send(IDC_COPIES, EM_LIMITTEXT, 2);
         // Setting a limit and selecting everything are both done by the program, so the expected
         // list is empty.
         c.Send(IDC_COPIES, EM_SETSEL, 0, -1);
     },
     [] { return std::vector<std::string>{}; }, nullptr},
    {"EditLimitHoldsForTypingOnly",
     [](Controls& c) {
         c.Send(IDC_COPIES, EM_LIMITTEXT, 2);
         SetDlgItemTextW(c.dialog, IDC_COPIES, u"12345"); // kept whole
         // Only what the typing causes is compared. The expected list has two EN_UPDATE/EN_CHANGE
         // pairs and then EN_MAXTEXT, and the check finds "78": under the limit of 2, the third
         // character is refused.
         heard.clear();
         c.user.Replace(c.Item(IDC_COPIES), u"789");
     },
     [] {
         return std::vector<std::string>{Cmd(IDC_COPIES, EN_UPDATE), Cmd(IDC_COPIES, EN_CHANGE),
                                         Cmd(IDC_COPIES, EN_UPDATE), Cmd(IDC_COPIES, EN_CHANGE),
                                         Cmd(IDC_COPIES, EN_MAXTEXT)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"78"); }},
    {"EditNumberOnlyRefusesLettersAndUndoes",
     [](Controls& c) {
         c.user.Replace(c.Item(IDC_COPIES), u"4x2");
         // Clearing after the typing leaves only the undo's one EN_UPDATE/EN_CHANGE pair to
         // compare, and the check finds that the undo leaves "4".
         heard.clear();
         EXPECT_EQ(c.Send(IDC_COPIES, EM_UNDO), TRUE);
     },
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_UPDATE), Cmd(IDC_COPIES, EN_CHANGE)}; },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"4"); }},
    {"EditCopiesAndPastesThroughTheClipboard",
     [](Controls& c) {
         SetDlgItemTextW(c.dialog, IDC_COPIES, u"123");
         // This selects "12" of "123". The Ctrl press that follows adds no line; only the paste
         // produces the EN_UPDATE/EN_CHANGE pair.
         c.Send(IDC_COPIES, EM_SETSEL, 0, 2);
         heard.clear();
         c.user.PressKey(c.Item(IDC_COPIES), 'C', false, true); // copying tells nobody
         // The caret goes to the end, so the paste appends: "123" plus "12" gives "12312".
         c.Send(IDC_COPIES, EM_SETSEL, 3, 3);
         c.user.PressKey(c.Item(IDC_COPIES), 'V', false, true);
     },
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_UPDATE), Cmd(IDC_COPIES, EN_CHANGE)}; },
     [](Controls& c) {
         EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"12312");
         EXPECT_EQ(c.Send(IDC_COPIES, EM_UNDO), TRUE); // a paste is undone as typing is
         EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"123");
     }},
    {"EditCutAndPasteHoldTheLimitAndTheFirstLine",
     [](Controls& c) {
         SetDlgItemTextW(c.dialog, IDC_COPIES, u"4567");
         c.Send(IDC_COPIES, EM_SETSEL, 1, 3);
         // Selecting 1 to 3 of "4567" and cutting leaves "47" in the edit and "56" on the
         // clipboard.
         c.Send(IDC_COPIES, WM_CUT);
         c.Send(IDC_COPIES, EM_LIMITTEXT, 3);
         heard.clear();
         c.Send(IDC_COPIES, WM_PASTE); // "56" into "47": only one fits
         // PutText opens and closes the clipboard itself, so the edit's next paste reads "8\r\n9".
         PutText(u"8\r\n9");
         c.Send(IDC_COPIES, EM_SETSEL, 0, -1);
         c.Send(IDC_COPIES, WM_PASTE); // a single-line edit takes the first line
     },
     [] {
         // The first paste produces EN_MAXTEXT before its EN_UPDATE/EN_CHANGE pair because it
         // overran the limit; the second replaces everything and fits.
         return std::vector<std::string>{Cmd(IDC_COPIES, EN_MAXTEXT), Cmd(IDC_COPIES, EN_UPDATE),
                                         Cmd(IDC_COPIES, EN_CHANGE), Cmd(IDC_COPIES, EN_UPDATE),
                                         Cmd(IDC_COPIES, EN_CHANGE)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"8"); }},
    {"TooltipAsksItsToolWindowEachTimeItShows",
     [](Controls& c) {
         HWND tip = c.AddTooltip(IDC_DUPLEX);
         // Asking twice yields two TTN_GETDISPINFOW lines, because nothing tells the tooltip to
         // keep the answer.
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_DUPLEX)), u"Prints on both sides");
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_DUPLEX)), u"Prints on both sides");
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_PLAIN)), u""); // no tool for it
         SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
         // While deactivated, the tooltip does not ask the dialog, so no third line appears.
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_DUPLEX)), u""); // an inactive tip shows nothing
         SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
     },
     [] {
         return std::vector<std::string>{Note(IDC_DUPLEX, TTN_GETDISPINFOW), Note(IDC_DUPLEX, TTN_GETDISPINFOW)};
     },
     nullptr},
    {"TooltipKeepsAnAnswerMarkedToBeKeptAndTextsSetDirectly",
     [](Controls& c) {
         // Recording ORs DWLP_USER into uFlags, so its answer carries TTF_DI_SETITEM. The tooltip
         // keeps the text, and the two requests produce only one notification.
         SetWindowLongPtrW(c.dialog, DWLP_USER, TTF_DI_SETITEM);
         HWND tip = c.AddTooltip(IDC_DUPLEX);
         TestUser::TooltipText(c.Item(IDC_DUPLEX));
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_DUPLEX)), u"Prints on both sides"); // not asked again
         // A tool covering a control's client area, with its own text, as edit boxes get.
         TOOLINFOW tool{sizeof tool, 0, c.Item(IDC_COPIES), 1};
         tool.lpszText = const_cast<LPWSTR>(u"At most 32 digits");
         SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
         // A tool given its text directly shows it without asking, so no line is added.
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_COPIES)), u"At most 32 digits");
         tool.lpszText = const_cast<LPWSTR>(u"Copies");
         SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
         WCHAR buffer[8] = {};
         tool.lpszText = buffer;
         // wParam gives the buffer size as 8 units; "Copies" is 6 units and fits with its
         // terminator.
         SendMessageW(tip, TTM_GETTEXTW, 8, reinterpret_cast<LPARAM>(&tool));
         EXPECT_EQ(std::u16string(buffer), u"Copies");
         // The count is two: the callback tool for IDC_DUPLEX and the tool just added for
         // IDC_COPIES.
         EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
         // The tool is matched by the window and ID still set in `tool`, so only the IDC_COPIES
         // tool goes.
         SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
         EXPECT_EQ(TestUser::TooltipText(c.Item(IDC_COPIES)), u"");
         // The return value is the previous maximum width, -1 while none had been set.
         EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
         EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 300);
     },
     [] { return std::vector<std::string>{Note(IDC_DUPLEX, TTN_GETDISPINFOW)}; }, nullptr},
    {"DatePickerTellsOnlyWhatTheUserPicks",
     [](Controls& c) {
         HWND picker = c.AddDatePicker();
         // SYSTEMTIME's first four fields are year, month, day of week and day; the day of week is
         // left zero.
         SYSTEMTIME date{2026, 3, 0, 31};
         EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date)));
         // This names a day past the end of its month, so both DTM_SETSYSTEMTIME and the user's
         // pick refuse it.
         SYSTEMTIME bad{2026, 2, 0, 30};
         EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
         EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0)); // no DTS_SHOWNONE
         // Of these picks, only the one that changes the date produces DTN_DATETIMECHANGE; the
         // same date and the refused date add nothing, and the program's DTM_SETSYSTEMTIME never
         // does.
         EXPECT_TRUE(c.user.PickDate(picker, &date)); // the same date: no change
         SYSTEMTIME next{2026, 4, 0, 1};
         EXPECT_TRUE(c.user.PickDate(picker, &next));
         EXPECT_FALSE(c.user.PickDate(picker, &bad));
     },
     [] { return std::vector<std::string>{Note(300, DTN_DATETIMECHANGE)}; },
     [](Controls& c) {
         SYSTEMTIME now{};
         EXPECT_EQ(SendMessageW(c.Item(300), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
         EXPECT_EQ((std::vector<int>{now.wYear, now.wMonth, now.wDay}), (std::vector<int>{2026, 4, 1}));
         // The default display is year/month/day without zero padding.
         EXPECT_EQ(TestUser::Text(c.Item(300)), u"2026/4/1");
         // A display format spells the fields out, zero-padded where doubled.
         const std::pair<const char16_t*, std::u16string> formats[] = {
             {u"dd.MM.yyyy", u"01.04.2026"}, {u"MM/dd/yyyy", u"04/01/2026"}, {u"d-M yyyy!", u"1-4 2026!"},
             {nullptr, u"2026/4/1"}};
         for (const auto& [format, shown] : formats) {
             EXPECT_TRUE(SendMessageW(c.Item(300), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format)));
             EXPECT_EQ(TestUser::Text(c.Item(300)), shown);
         }
     }},
    {"EditKillFocusWhenTheUserMovesOn",
     [](Controls& c) {
         c.user.Focus(c.Item(IDC_COPIES));
         heard.clear();
         // The expected list has IDC_COPIES losing the focus before IDC_PLAIN reports its click.
         // The check shows that the click leaves IDC_PLAIN unchecked, unlike IDC_DUPLEX in the
         // next rule.
         c.user.Click(c.Item(IDC_PLAIN));
     },
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_KILLFOCUS), Cmd(IDC_PLAIN, BN_CLICKED)}; },
     [](Controls& c) { EXPECT_EQ(TestUser::CheckState(c.Item(IDC_PLAIN)), UINT(BST_UNCHECKED)); }},
    {"AutoCheckBoxTogglesThenTells", [](Controls& c) { c.user.Click(c.Item(IDC_DUPLEX)); },
     // The click takes the focus from the edit that had it.
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_KILLFOCUS), Cmd(IDC_DUPLEX, BN_CLICKED)}; },
     [](Controls& c) { EXPECT_EQ(TestUser::CheckState(c.Item(IDC_DUPLEX)), UINT(BST_CHECKED)); }},
    {"SetCheckTellsNobody",
     [](Controls& c) {
         CheckDlgButton(c.dialog, IDC_DUPLEX, BST_CHECKED);
         // CheckRadioButton checks IDC_PORTRAIT and clears the other buttons from IDC_PORTRAIT to
         // IDC_LANDSCAPE, all without a notification.
         CheckRadioButton(c.dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT);
     },
     [] { return std::vector<std::string>{}; },
     [](Controls& c) { EXPECT_EQ(IsDlgButtonChecked(c.dialog, IDC_DUPLEX), UINT(BST_CHECKED)); }},
    {"AutoRadioClearsItsGroup",
     [](Controls& c) {
         CheckRadioButton(c.dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT);
         // IDC_PORTRAIT is checked first so the check can show the user's click on IDC_LANDSCAPE
         // clearing it.
         c.user.Click(c.Item(IDC_LANDSCAPE));
     },
     [] { return std::vector<std::string>{Cmd(IDC_COPIES, EN_KILLFOCUS), Cmd(IDC_LANDSCAPE, BN_CLICKED)}; },
     [](Controls& c) {
         EXPECT_EQ(IsDlgButtonChecked(c.dialog, IDC_PORTRAIT), UINT(BST_UNCHECKED));
         EXPECT_EQ(IsDlgButtonChecked(c.dialog, IDC_LANDSCAPE), UINT(BST_CHECKED));
     }},
    {"ComboSelectionByMessageTellsNobody",
     [](Controls& c) {
         c.AddItems(IDC_PAPER, CB_ADDSTRING, {u"A4", u"Letter", u"Legal"});
         EXPECT_EQ(c.Send(IDC_PAPER, CB_SETCURSEL, 1), 1);
         // wParam -1 searches from the start, and "le" matches as a prefix without case, so
         // "Letter" at index 1 is found before "Legal".
         EXPECT_EQ(c.Send(IDC_PAPER, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"le")), 1);
         // Index 7 is out of range, so CB_ERR comes back and the selection is cleared; that is why
         // the check reads -1 rather than 1.
         EXPECT_EQ(c.Send(IDC_PAPER, CB_SETCURSEL, 7), CB_ERR);
     },
     [] { return std::vector<std::string>{}; },
     [](Controls& c) { EXPECT_EQ(TestUser::Selection(c.Item(IDC_PAPER)), -1); }},
    {"ComboChoiceByTheUserTells",
     [](Controls& c) {
         c.AddItems(IDC_PAPER, CB_ADDSTRING, {u"A4", u"Letter"});
         c.user.Focus(c.Item(IDC_PAPER));
         heard.clear();
         c.user.Choose(c.Item(IDC_PAPER), u"Letter");
     },
     [] {
         // The expected order: the list opens, the selection changes, the choice is confirmed and
         // the list closes.
         return std::vector<std::string>{Cmd(IDC_PAPER, CBN_DROPDOWN), Cmd(IDC_PAPER, CBN_SELCHANGE),
                                         Cmd(IDC_PAPER, CBN_SELENDOK), Cmd(IDC_PAPER, CBN_CLOSEUP)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_PAPER)), u"Letter"); }},
    {"ComboEditTypingWithinItsLimit",
     [](Controls& c) {
         c.Send(IDC_FORM, CB_LIMITTEXT, 1);
         c.user.Focus(c.Item(IDC_FORM));
         heard.clear();
         // With a limit of 1, only "A" goes in. The expected list has one
         // CBN_EDITUPDATE/CBN_EDITCHANGE pair, and the refused "B" adds nothing.
         c.user.Type(c.Item(IDC_FORM), u"AB");
     },
     [] { return std::vector<std::string>{Cmd(IDC_FORM, CBN_EDITUPDATE), Cmd(IDC_FORM, CBN_EDITCHANGE)}; },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_FORM)), u"A"); }},
    {"ListBoxUserClicksTell",
     [](Controls& c) {
         c.AddItems(IDC_LIST, LB_ADDSTRING, {u"Anna", u"Bert"});
         // A selection made by the program is silent, so only the user's choice and double-click
         // are heard.
         c.Send(IDC_LIST, LB_SETCURSEL, 0);
         c.user.Focus(c.Item(IDC_LIST));
         heard.clear();
         c.user.Choose(c.Item(IDC_LIST), 1);
         c.user.DoubleClick(c.Item(IDC_LIST));
     },
     [] {
         // The double-click produces its own LBN_SELCHANGE before LBN_DBLCLK.
         return std::vector<std::string>{Cmd(IDC_LIST, LBN_SELCHANGE), Cmd(IDC_LIST, LBN_SELCHANGE),
                                         Cmd(IDC_LIST, LBN_DBLCLK)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Items(c.Item(IDC_LIST)), (std::vector<std::u16string>{u"Anna", u"Bert"})); }},
    {"UpDownProposesThenScrollsAndShowsInItsBuddy",
     [](Controls& c) {
         c.Send(IDC_COPIES_SPIN, UDM_SETRANGE32, 1, 99);
         c.Send(IDC_COPIES_SPIN, UDM_SETPOS32, 0, 5);
         heard.clear();
         // One step up from 5 within 1 to 99: UDN_DELTAPOS proposes +1, the buddy edit changes to
         // "6", and then the scroll codes follow.
         c.user.Spin(c.Item(IDC_COPIES_SPIN), 1);
     },
     [] {
         return std::vector<std::string>{Note(IDC_COPIES_SPIN, UDN_DELTAPOS, 1), Cmd(IDC_COPIES, EN_UPDATE),
                                         Cmd(IDC_COPIES, EN_CHANGE), Scroll(IDC_COPIES_SPIN, SB_THUMBPOSITION),
                                         Scroll(IDC_COPIES_SPIN, SB_ENDSCROLL)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Text(c.Item(IDC_COPIES)), u"6"); }},
    {"UpDownDeltaSignFollowsAReversedRange",
     [](Controls& c) {
         // With the maximum below the minimum, an upward step lowers the value, so the proposal
         // carries -1.
         c.Send(IDC_COPIES_SPIN, UDM_SETRANGE, 0, MAKELPARAM(0, 10)); // maximum 0, minimum 10
         c.Send(IDC_COPIES_SPIN, UDM_SETPOS, 0, 4);
         // Refusing UDN_DELTAPOS cancels the step, so no buddy or scroll lines follow and the
         // position stays 4.
         refusals.push_back({UDN_DELTAPOS, TRUE});
         heard.clear();
         c.user.Spin(c.Item(IDC_COPIES_SPIN), 1);
     },
     [] { return std::vector<std::string>{Note(IDC_COPIES_SPIN, UDN_DELTAPOS, -1)}; },
     [](Controls& c) { EXPECT_EQ(LOWORD(c.Send(IDC_COPIES_SPIN, UDM_GETPOS)), 4); }}, // refused: kept
    {"TabChangeAskedThenTold",
     [](Controls& c) {
         for (auto* name : {u"General", u"Paper"}) {
             TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(name), 0, 0, 0};
             // Index 9 is past the end, so each tab is appended: "General" at 0 and "Paper" at 1.
             c.Send(IDC_TABS, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
         }
         // TCM_SETCURSEL returns the previous selection, expected to be 0 here.
         EXPECT_EQ(c.Send(IDC_TABS, TCM_SETCURSEL, 0), 0);
         EXPECT_TRUE(c.user.SelectTab(c.Item(IDC_TABS), 1));
         refusals.push_back({TCN_SELCHANGING, TRUE});
         // Once TCN_SELCHANGING is refused, the switch is cancelled after the asking line, with no
         // TCN_SELCHANGE, and tab 1 stays selected.
         EXPECT_FALSE(c.user.SelectTab(c.Item(IDC_TABS), 0));
     },
     [] {
         return std::vector<std::string>{Note(IDC_TABS, TCN_SELCHANGING), Note(IDC_TABS, TCN_SELCHANGE),
                                         Note(IDC_TABS, TCN_SELCHANGING)};
     },
     [](Controls& c) { EXPECT_EQ(TestUser::Selection(c.Item(IDC_TABS)), 1); }},
    {"TrackbarSlideScrollsAfterMoving",
     [](Controls& c) {
         // TRUE redraws, and MAKELPARAM puts the minimum 0 in the low word and the maximum 10 in
         // the high word.
         c.Send(IDC_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
         c.Send(IDC_SLIDER, TBM_SETPOS, TRUE, 3);
         c.user.Slide(c.Item(IDC_SLIDER), 7);
     },
     [] {
         // The edit that had the focus loses it to the trackbar the user drags.
         return std::vector<std::string>{Cmd(IDC_COPIES, EN_KILLFOCUS), Scroll(IDC_SLIDER, TB_THUMBTRACK),
                                         Scroll(IDC_SLIDER, TB_THUMBPOSITION), Scroll(IDC_SLIDER, TB_ENDTRACK)};
     },
     [](Controls& c) { EXPECT_EQ(c.Send(IDC_SLIDER, TBM_GETPOS), 7); }},
    {"ProgressSetsAndStepsRoundTellingNobody",
     [](Controls& c) {
         EXPECT_EQ(c.Send(IDC_PROGRESS, PBM_SETPOS, 95), 0);
         // The returned values are previous positions. STEPIT returns 95, and the next SETPOS
         // returns 5, so with the range 0 to 100 and a step of 10, the step from 95 wrapped to 5;
         // 500 is then held at 100.
         EXPECT_EQ(c.Send(IDC_PROGRESS, PBM_STEPIT), 95);
         EXPECT_EQ(c.Send(IDC_PROGRESS, PBM_SETPOS, 500), 5); // past the end it started over
     },
     [] { return std::vector<std::string>{}; },
     [](Controls& c) { EXPECT_EQ(c.Send(IDC_PROGRESS, PBM_GETPOS), 100); }},
    {"EnterPressesTheDefaultButtonAndEscCancels",
     [](Controls& c) {
         c.user.PressKey(c.Item(IDC_DUPLEX), VK_RETURN);
         // Although both keys go to IDC_DUPLEX, the dialog manager turns Enter into BN_CLICKED
         // from IDOK and Esc into BN_CLICKED from IDCANCEL.
         c.user.PressKey(c.Item(IDC_DUPLEX), VK_ESCAPE);
     },
     [] { return std::vector<std::string>{Cmd(IDOK, BN_CLICKED), Cmd(IDCANCEL, BN_CLICKED)}; }, nullptr},
    {"TabAndArrowsMoveAsTheDialogManagerDoes",
     [](Controls& c) {
         CheckRadioButton(c.dialog, IDC_PORTRAIT, IDC_LANDSCAPE, IDC_PORTRAIT);
         c.user.Focus(c.Item(IDC_PLAIN));
         heard.clear();
         c.user.PressKey(nullptr, VK_TAB);   // to the checked radio button of the group
         c.user.PressKey(nullptr, VK_RIGHT); // along the group, checking
         // This last press takes the focus back to IDC_PLAIN, as the check asserts, and adds no
         // line; only the arrow's check of IDC_LANDSCAPE is heard.
         c.user.PressKey(nullptr, VK_TAB, true);
     },
     [] { return std::vector<std::string>{Cmd(IDC_LANDSCAPE, BN_CLICKED)}; },
     [](Controls& c) {
         EXPECT_EQ(GetFocus(), c.Item(IDC_PLAIN));
         EXPECT_EQ(IsDlgButtonChecked(c.dialog, IDC_LANDSCAPE), UINT(BST_CHECKED));
     }},
};

// Each instance is named from Rule::name, so a failure names its rule.
INSTANTIATE_TEST_SUITE_P(Windows, ControlRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsClipboard, OneThreadAtATimeOwningItsBlocks) {
    // Clearing the last error first shows that GetClipboardData itself set
    // ERROR_CLIPBOARD_NOT_OPEN.
    SetLastError(0);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr); // not open
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(CloseClipboard());
    // The explicit length keeps the embedded null, so 10 units go onto the clipboard.
    PutText(std::u16string_view(u"Fax\0hidden", 10));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Only the format that was put there is reported; CF_TEXT is not offered in its place.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));

    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL elsewhere = TRUE;
    DWORD error = 0;
    // The second thread tries while this thread holds the clipboard. Joining before the checks
    // makes the captured results final.
    std::thread([&] {
        elsewhere = OpenClipboard(nullptr);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(error, DWORD(ERROR_ACCESS_DENIED));
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    ASSERT_NE(text, nullptr);
    // Reading as a C string stops at the embedded null, so only "Fax" is seen, while the block
    // still holds all 11 units.
    EXPECT_EQ(std::u16string(text), u"Fax");
    EXPECT_EQ(GlobalSize(block), 11 * sizeof(WCHAR));
    EXPECT_FALSE(GlobalUnlock(block)); // the last lock went
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_TRUE(EmptyClipboard()); // frees the block it owned
    // After EmptyClipboard the handle no longer names a block, so locking fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // Freeing a handle that is no longer valid fails, and a failing GlobalFree returns the handle
    // it was given.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(CloseClipboard());

    HGLOBAL fixed = GlobalAlloc(GPTR, 4); // a fixed block is its own bytes
    // GPTR asks for a fixed block, so locking returns the handle itself, and a successful free
    // returns null.
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST_F(Controls, PopupMenuTakesTheUsersChoiceOfAnEnabledCommand) {
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 5000, u"Change groups"));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 5001, u"Delete");
    // This inserts "Open" with ID 4999 and checked state at position 0, pushing the others down:
    // Open, Change groups, separator, Delete. That gives 4 items, with 5000 at position 1.
    MENUITEMINFOW open{sizeof open, MIIM_ID | MIIM_STRING | MIIM_STATE, 0, MFS_CHECKED, 4999};
    open.dwTypeData = const_cast<LPWSTR>(u"Open");
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &open));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 1), 5000u);

    // The queued choices answer the next TrackPopupMenu calls in order: 5000 is returned; grayed
    // 5001 dismisses, giving 0; and with nothing left, the third call is dismissed too.
    user.ChooseMenuItem(5000);
    user.ChooseMenuItem(5001); // grayed: dismisses the menu
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0, dialog, nullptr), 5000);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dialog, nullptr), 0);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dialog, nullptr), 0); // no answer: dismissed

    // EnableMenuItem returns the previous state, MF_GRAYED.
    EXPECT_EQ(EnableMenuItem(menu, 5001, MF_ENABLED), MF_GRAYED);
    user.ChooseMenuItem(5001);
    // Without TPM_RETURNCMD the call returns TRUE and posts WM_COMMAND to the owner, so `heard`
    // fills only after pumping.
    EXPECT_TRUE(TrackPopupMenuEx(menu, 0, 10, 10, dialog, nullptr));
    EXPECT_TRUE(heard.empty()); // the command is posted, not sent
    user.PumpUntilIdle();
    // A menu command arrives with a high word of 0, hence Cmd(5001, 0).
    EXPECT_EQ(heard, (std::vector<std::string>{Cmd(5001, 0)}));
    auto shown = user.PopupMenus();
    ASSERT_EQ(shown.size(), 4u);
    // Each of the four menus shown is recorded, with the separator as an empty string and a
    // dismissed menu's choice as 0.
    EXPECT_EQ(shown[0].items, (std::vector<std::u16string>{u"Open", u"Change groups", u"", u"Delete"}));
    EXPECT_EQ(shown[0].owner, dialog);
    EXPECT_EQ((std::vector<UINT>{shown[0].chosen, shown[1].chosen, shown[2].chosen, shown[3].chosen}),
              (std::vector<UINT>{5000, 0, 0, 5001}));

    // CheckMenuItem returns the previous state, so the MF_CHECKED set at insertion comes back, and
    // position 0 then reads 0.
    EXPECT_EQ(CheckMenuItem(menu, 4999, MF_UNCHECKED), DWORD(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), 0u);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), UINT(MF_SEPARATOR));
    // An ID not in the menu returns -1.
    EXPECT_EQ(CheckMenuItem(menu, 9999, MF_CHECKED), DWORD(-1));
    EXPECT_TRUE(DestroyMenu(menu));
    SetLastError(0);
    // Once destroyed, the handle is refused with ERROR_INVALID_MENU_HANDLE, and the item count
    // reports -1.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, dialog, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Controls, OwnerDrawnAndColouredPainting) {
    InvalidateRect(Item(IDC_DRAWN), nullptr, TRUE);
    // UpdateWindow paints at once, so the owner-drawn button's WM_DRAWITEM has reached Recording
    // before the comparison.
    UpdateWindow(Item(IDC_DRAWN));
    EXPECT_EQ(heard, (std::vector<std::string>{"draw " + std::to_string(IDC_DRAWN) + " " + std::to_string(ODT_BUTTON)}));
}

TEST_F(Controls, DisabledControlsTakeNoInput) {
    EnableWindow(Item(IDC_DUPLEX), FALSE);
    EXPECT_FALSE(user.Click(Item(IDC_DUPLEX)));
    EXPECT_FALSE(user.Type(Item(IDC_DUPLEX), u"x"));
    EXPECT_EQ(user.CheckState(Item(IDC_DUPLEX)), UINT(BST_UNCHECKED));
    // Because the disabled control took neither the click nor the focus, not even IDC_COPIES's
    // EN_KILLFOCUS is heard.
    EXPECT_TRUE(heard.empty());
}

} // namespace

namespace {

// LVM_SORTITEMS passes each item's data. A positive result puts a after b, so for a=10 and b=12
// the result 2 sorts larger data first: 12, 11, 10. The third parameter is unused.
int ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

// F1 asks the dialog for help on the control with the focus, whatever that
// control does with its keys.
TEST_F(Controls, F1SendsTheDialogHelpOnTheFocusedControl) {
    for (int id : {IDC_COPIES, IDC_LIST, IDC_PAPER, IDC_DUPLEX, IDC_SLIDER}) {
        // Labels any failure with the control ID being tried.
        SCOPED_TRACE(id);
        ASSERT_TRUE(user.Focus(Item(id)));
        heard.clear();
        ASSERT_TRUE(user.PressKey(nullptr, VK_F1));
        EXPECT_EQ(heard, std::vector<std::string>{"help " + std::to_string(id)});
    }
}

TEST_F(Controls, ListViewReportItemsStatesAndUserActions) {
    // The list view gets the ID IDC_NOTE and the dialog as parent, so its notifications reach
    // Recording.
    HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 5, 5, 200, 80,
                                dialog, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(IDC_NOTE)), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // Check boxes are turned on before items exist, so each item gets a state image, 1 for
    // unchecked and 2 for checked.
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<LPWSTR>(u"Name"), 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    column.pszText = const_cast<LPWSTR>(u"Number");
    EXPECT_EQ(SendMessageW(view, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)), 1);
    int param = 10;
    for (const char16_t* name : {u"Anna", u"Bert", u"Cleo"}) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        // Index 99 is past the end, so each item is appended. The returned index is the one used
        // to set its second-column text.
        item.iItem = 99;
        item.pszText = const_cast<LPWSTR>(name);
        item.lParam = param++;
        int at = static_cast<int>(SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPWSTR>(u"555");
        SendMessageW(view, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
    }
    int item = -1;
    auto insertNote = Note(IDC_NOTE, LVN_INSERTITEM);
    // Setting subitem text is not heard; only the three insertions are.
    EXPECT_EQ(heard, (std::vector<std::string>{insertNote, insertNote, insertNote}));
    EXPECT_EQ(user.Items(view), (std::vector<std::u16string>{u"Anna", u"Bert", u"Cleo"}));

    // A state set by the program is asked and told too; a refusal keeps it.
    heard.clear();
    LVITEMW state{};
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    SendMessageW(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(heard, (std::vector<std::string>{Note(IDC_NOTE, LVN_ITEMCHANGING), Note(IDC_NOTE, LVN_ITEMCHANGED)}));
    // Starting from -1 searches from the first item, and item 1 ("Bert") is found selected.
    EXPECT_EQ(SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED), 1);
    refusals.push_back({LVN_ITEMCHANGING, TRUE});
    heard.clear();
    // A refused LVN_ITEMCHANGING makes CheckItem return FALSE, and item 0 keeps state image 1,
    // unchecked.
    EXPECT_FALSE(user.CheckItem(view, 0));
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
    refusals.clear();
    EXPECT_TRUE(user.CheckItem(view, 0));
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));

    heard.clear();
    EXPECT_TRUE(user.Choose(view, 2));
    EXPECT_TRUE(user.DoubleClick(view));
    EXPECT_TRUE(user.ClickColumn(view, 1));
    EXPECT_EQ(user.Selection(view), 2);
    // Only the last four lines are compared, because Choose may also produce item-change
    // notifications before them.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(heard.end() - 4, heard.end()),
              (std::vector<std::string>{Note(IDC_NOTE, NM_CLICK), Note(IDC_NOTE, NM_DBLCLK),
                                        Note(IDC_NOTE, LVN_ITEMACTIVATE), Note(IDC_NOTE, LVN_COLUMNCLICK)}));

    // Sorting by the program's callback over the item data.
    EXPECT_TRUE(SendMessageW(view, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParamDescending)));
    EXPECT_EQ(user.Items(view), (std::vector<std::u16string>{u"Cleo", u"Bert", u"Anna"}));
    LVFINDINFOW find{LVFI_PARAM, nullptr, 10, {0, 0}, 0};
    // Start -1 searches the whole list. Data 10 belongs to "Anna", now at index 2 after the
    // descending sort.
    EXPECT_EQ(SendMessageW(view, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)), 2);
    WCHAR text[8];
    LVITEMW read{};
    read.iSubItem = 1;
    read.pszText = text;
    read.cchTextMax = 8;
    // Item 0 is now "Cleo", and its second column holds the "555" set at insertion.
    SendMessageW(view, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(text), u"555");
    heard.clear();
    // Deleting item 0 is heard once and leaves 2 of the 3 items.
    EXPECT_TRUE(SendMessageW(view, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(heard, (std::vector<std::string>{Note(IDC_NOTE, LVN_DELETEITEM)}));
    EXPECT_EQ(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0), 2);
}

} // namespace

namespace {

// Stores copies of the structure, because lParam points at data valid only during the message.
std::vector<NMITEMACTIVATE> g_activations;

// Window procedure for a parent outside the dialog. It keeps only LVN_ITEMACTIVATE and passes
// every message on to DefWindowProcW.
LRESULT ActivationParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMACTIVATE)
        g_activations.push_back(*reinterpret_cast<const NMITEMACTIVATE*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

// One-click activation names the cell and point clicked; the rows' rectangles
// say where the cells are; a click below the last row activates nothing.
TEST_F(Controls, ListViewOneClickActivationNamesTheCellClicked) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ActivationParent;
    wc.lpszClassName = u"ActivationParent";
    RegisterClassExW(&wc);
    // A separate top-level parent, so these notifications bypass Recording and land in
    // g_activations.
    HWND parent = CreateWindowExW(0, u"ActivationParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND view = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 260, 150, parent,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // Two columns 100 wide each give rows 200 wide, as checked below.
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{LVCF_WIDTH, 0, 100, nullptr, 0, 0, 0, 0, 0, 0, 0};
        SendMessageW(view, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    for (const char16_t* name : {u"A", u"B"}) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Index 9 is past the end, so "A" goes in at 0 and "B" at 1.
        item.iItem = 9;
        item.pszText = const_cast<LPWSTR>(name);
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    RECT first{}, second{};
    ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(SendMessageW(view, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(second.top, first.bottom);
    EXPECT_EQ(first.right - first.left, 200);
    // There is no item 2, so asking for its rectangle fails.
    EXPECT_FALSE(SendMessageW(view, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&first)));
    // The view is not scrolled, so the row rectangles map straight to items 0 and 1.
    EXPECT_EQ(SendMessageW(view, LVM_GETTOPINDEX, 0, 0), 0);

    g_activations.clear();
    // An x of 150 past the left edge falls in the second column (100 to 200), and the y is mid-row
    // of "B", so this point is item 1, subitem 1.
    const POINT cell{first.left + 150, (second.top + second.bottom) / 2};
    ASSERT_TRUE(user.ClickAt(view, cell));
    EXPECT_TRUE(g_activations.empty()) << "a single click activates only with one-click activation";
    SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_ONECLICKACTIVATE, LVS_EX_ONECLICKACTIVATE);
    ASSERT_TRUE(user.ClickAt(view, cell));
    // Five pixels below the last row hits no item, so it activates nothing, and one activation
    // remains.
    ASSERT_TRUE(user.ClickAt(view, POINT{10, second.bottom + 5}));
    ASSERT_EQ(g_activations.size(), 1u);
    EXPECT_EQ(g_activations[0].iItem, 1);
    EXPECT_EQ(g_activations[0].iSubItem, 1);
    EXPECT_EQ(g_activations[0].ptAction.x, cell.x);
    EXPECT_EQ(g_activations[0].ptAction.y, cell.y);
    // Destroying the parent also destroys the list view it owns.
    DestroyWindow(parent);
}

} // namespace
