// The test user: answers for message boxes and modal dialogs, and input
// made of the messages a user's keys and clicks make.
#include <cerrno>
#include <deque>

#include "platform/clock.h"
#include "platform/test_user.h"
#include "platform/tooltips.h"
#include "platform/window_picture.h"
#include "platform/text.h"
#include "windows/controls_internal.h"
#include "windows/dialog_internal.h"
#include "windows/line_breaks.h"

namespace platform::windows {
namespace {

struct UserState {
    std::mutex lock;
    TestUser* user = nullptr;
    struct Answer {
        int button;
        std::string picture; // a picture of the box to take first, when named
    };
    std::deque<Answer> answers;
    std::vector<MessageBoxRecord> boxes;
    std::deque<UINT> menuChoices;
    std::vector<PopupMenuRecord> menus;
    std::deque<std::function<void(HWND)>> dialogActs;
    std::vector<std::u16string> unanswered;
    std::vector<HWND> cancelled;
};

UserState& U() {
    static UserState* u = new UserState;
    return *u;
}

bool IsClass(HWND window, std::u16string_view name) {
    WCHAR buffer[64];
    int n = GetClassNameW(window, buffer, 64);
    return n > 0 && EqualsNoCase(std::u16string_view(buffer, static_cast<std::size_t>(n)), name);
}

bool CanTakeInput(HWND window) { return IsWindow(window) && IsWindowEnabled(window) && IsWindowVisible(window); }

LPARAM Center(HWND window) {
    RECT r = ClientRectOf(window);
    return MAKELPARAM(r.right / 2, r.bottom / 2);
}

} // namespace

std::optional<int> AnswerMessageBox(const MessageBoxRecord& box) {
    PlayScriptIfAny();
    UserState::Answer answer;
    {
        std::lock_guard g(U().lock);
        if (!U().user || U().answers.empty())
            return std::nullopt;
        answer = U().answers.front();
        U().answers.pop_front();
    }
    if (!answer.picture.empty()) {
        // The box as the user saw it before answering.
        const std::filesystem::path file = TestUserPicturePath(answer.picture);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        Picture picture;
        errno = 0;
        const bool taken = PictureOfMessageBox(box, picture) && SavePicturePng(picture, file);
        NoteForScript(PictureNote(taken, answer.picture, file));
    }
    return answer.button;
}

void RecordMessageBox(const MessageBoxRecord& box) {
    NoteForScript("box " + std::to_string(box.answer) + " " + ToUtf8(box.caption) + "|" + ToUtf8(box.text));
    std::lock_guard g(U().lock);
    if (U().user)
        U().boxes.push_back(box);
}

std::optional<UINT> AnswerPopupMenu(const PopupMenuRecord&) {
    PlayScriptIfAny();
    std::lock_guard g(U().lock);
    if (!U().user || U().menuChoices.empty())
        return std::nullopt;
    UINT choice = U().menuChoices.front();
    U().menuChoices.pop_front();
    return choice;
}

void RecordPopupMenu(const PopupMenuRecord& menu) {
    std::string items;
    for (auto& item : menu.items)
        items += (items.empty() ? "" : "|") + ToUtf8(item);
    NoteForScript("menu " + std::to_string(menu.chosen) + " " + items);
    std::lock_guard g(U().lock);
    if (U().user)
        U().menus.push_back(menu);
}

bool ModalIdle(HWND dialog) {
    PlayScriptIfAny();
    std::function<void(HWND)> act;
    {
        std::lock_guard g(U().lock);
        if (!U().user)
            return false;
        if (!U().dialogActs.empty()) {
            act = std::move(U().dialogActs.front());
            U().dialogActs.pop_front();
        } else if (std::find(U().cancelled.begin(), U().cancelled.end(), dialog) != U().cancelled.end()) {
            // It stayed up after Esc: it ends here.
            act = [](HWND d) { EndDialog(d, IDCANCEL); };
        } else {
            U().unanswered.push_back(TextOf(dialog));
            NoteForScript("unanswered " + ToUtf8(TextOf(dialog)));
            U().cancelled.push_back(dialog);
            act = [](HWND d) { PostMessageW(d, WM_KEYDOWN, VK_ESCAPE, 0); };
        }
    }
    act(dialog);
    // An act that ended the dialog and left no message behind (a click is
    // handled whole) must still wake its loop to see the end.
    if (IsWindow(dialog))
        PostMessageW(dialog, WM_NULL, 0, 0);
    return true;
}

} // namespace platform::windows

namespace platform {

using namespace windows;

TestUser::TestUser() {
    std::lock_guard g(U().lock);
    U().user = this;
    U().answers.clear();
    U().boxes.clear();
    U().menuChoices.clear();
    U().menus.clear();
    U().dialogActs.clear();
    U().unanswered.clear();
    U().cancelled.clear();
    ResetCommonDialogAnswers();
    ForgetMouse();
}

TestUser::~TestUser() {
    std::lock_guard g(U().lock);
    if (U().user == this) {
        U().user = nullptr;
        ResetCommonDialogAnswers();
    }
}

void TestUser::AnswerMessageBox(int answer, std::string picture) {
    std::lock_guard g(U().lock);
    U().answers.push_back({answer, std::move(picture)});
}

std::vector<MessageBoxRecord> TestUser::MessageBoxes() const {
    std::lock_guard g(U().lock);
    return U().boxes;
}

void TestUser::ChooseMenuItem(UINT command) {
    std::lock_guard g(U().lock);
    U().menuChoices.push_back(command);
}

std::vector<PopupMenuRecord> TestUser::PopupMenus() const {
    std::lock_guard g(U().lock);
    return U().menus;
}

void TestUser::WhenDialogWaits(std::function<void(HWND dialog)> act) {
    std::lock_guard g(U().lock);
    U().dialogActs.push_back(std::move(act));
}

std::vector<std::u16string> TestUser::UnansweredDialogs() const {
    std::lock_guard g(U().lock);
    return U().unanswered;
}

void TestUser::PumpUntilIdle() {
    MSG msg;
    while (NextMessage(msg, nullptr, 0, 0, true, false)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the program's own loop
            return;
        }
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        auto dialog = root ? DialogOf(root) : nullptr;
        // The user acts while a modal dialog's loop waits: that loop's filters apply.
        if (dialog && dialog->modal && CallMsgFilterW(&msg, MSGF_DIALOGBOX))
            continue;
        if (dialog && IsDialogMessageW(root, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void TestUser::Wait(ULONGLONG ms) {
    if (IsVirtualClock())
        AdvanceVirtualClock(ms);
    PumpUntilIdle();
}

bool TestUser::Focus(HWND control) {
    if (!CanTakeInput(control))
        return false;
    SetFocus(control);
    PumpUntilIdle();
    return GetFocus() == control || IsChild(control, GetFocus());
}

bool TestUser::Type(HWND control, std::u16string_view text) {
    if (GetFocus() != control && !Focus(control))
        return false;
    for (char16_t c : text) {
        HWND focus = GetFocus();
        if (!focus)
            return false;
        PostMessageW(focus, WM_CHAR, c, 1);
        PumpUntilIdle();
    }
    return true;
}

bool TestUser::Replace(HWND control, std::u16string_view text) {
    if (!Focus(control))
        return false;
    if (IsClass(control, WC_COMBOBOXW))
        SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    else
        SendMessageW(control, EM_SETSEL, 0, -1);
    return Type(control, text);
}

bool TestUser::PressKey(HWND window, UINT key, bool shift, bool control) {
    HWND target = window ? window : GetFocus();
    if (!target || !IsWindow(target))
        return false;
    SetKeyDown(VK_SHIFT, shift);
    SetKeyDown(VK_CONTROL, control);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PumpUntilIdle();
    // The key-up goes where the focus is now.
    HWND now = GetFocus() ? GetFocus() : target;
    if (IsWindow(now)) {
        PostMessageW(now, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        PumpUntilIdle();
    }
    SetKeyDown(VK_SHIFT, false);
    SetKeyDown(VK_CONTROL, false);
    return true;
}

bool TestUser::Click(HWND control) {
    if (!CanTakeInput(control))
        return false;
    if (IsClass(control, WC_LINKW))
        return ClickLink(control, 0);
    LPARAM at = Center(control);
    MouseMovedTo(control, {GET_X_LPARAM(at), GET_Y_LPARAM(at)}, WM_LBUTTONDOWN);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PumpUntilIdle();
    return true;
}

bool TestUser::MoveMouse(HWND control, POINT at) {
    if (control && !CanTakeInput(control))
        return false;
    MouseMovedTo(control, at);
    if (control)
        PostMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    PumpUntilIdle();
    return true;
}

bool TestUser::ClickLink(HWND control, int index) {
    POINT at{};
    if (!CanTakeInput(control) || !LinkClickPoint(control, index, at))
        return false;
    return ClickAt(control, at);
}

bool TestUser::ClickAt(HWND control, POINT at) {
    if (!CanTakeInput(control))
        return false;
    MouseMovedTo(control, at, WM_LBUTTONDOWN);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PumpUntilIdle();
    return true;
}

bool TestUser::TurnWheel(HWND control, int notches) {
    if (!CanTakeInput(control))
        return false;
    POINT at{ClientRectOf(control).right / 2, ClientRectOf(control).bottom / 2};
    ClientToScreen(control, &at); // the wheel's point is on the screen
    for (int i = 0; i < std::abs(notches); ++i) {
        WPARAM delta = static_cast<WORD>(static_cast<SHORT>(notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA));
        PostMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(at.x, at.y));
        PumpUntilIdle();
    }
    return true;
}

bool TestUser::DoubleClick(HWND control) {
    if (!CanTakeInput(control))
        return false;
    if (IsClass(control, WC_LISTBOXW) || IsClass(control, WC_LISTVIEWW)) {
        int selected = Selection(control);
        bool ok = IsClass(control, WC_LISTBOXW) ? ListBoxUserPick(control, selected, true)
                                                 : ListViewUserClick(control, selected, true);
        PumpUntilIdle();
        return ok;
    }
    LPARAM at = Center(control);
    MouseMovedTo(control, {GET_X_LPARAM(at), GET_Y_LPARAM(at)}, WM_LBUTTONDOWN);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PumpUntilIdle();
    return true;
}

bool TestUser::SetCheck(HWND button, UINT state) {
    for (int i = 0; i < 3; ++i) {
        if (CheckState(button) == state)
            return true;
        if (!Click(button))
            return false;
    }
    return CheckState(button) == state;
}

bool TestUser::Choose(HWND control, int index) {
    if (!CanTakeInput(control))
        return false;
    bool ok = false;
    if (IsClass(control, WC_COMBOBOXW))
        ok = ComboUserPick(control, index);
    else if (IsClass(control, WC_LISTBOXW))
        ok = ListBoxUserPick(control, index, false);
    else if (IsClass(control, WC_LISTVIEWW))
        ok = ListViewUserClick(control, index, false);
    PumpUntilIdle();
    return ok;
}

bool TestUser::CheckItem(HWND listView, int item) {
    if (!CanTakeInput(listView))
        return false;
    bool ok = ListViewUserCheck(listView, item);
    PumpUntilIdle();
    return ok;
}

bool TestUser::ClickColumn(HWND listView, int column) {
    if (!CanTakeInput(listView))
        return false;
    bool ok = ListViewUserColumnClick(listView, column);
    PumpUntilIdle();
    return ok;
}

bool TestUser::Choose(HWND control, std::u16string_view itemText) {
    auto items = Items(control);
    auto it = std::find(items.begin(), items.end(), itemText);
    return it != items.end() && Choose(control, static_cast<int>(it - items.begin()));
}

bool TestUser::Spin(HWND upDown, int steps) {
    if (!CanTakeInput(upDown))
        return false;
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        if (!UpDownUserSpin(upDown, steps > 0))
            return false;
        PumpUntilIdle();
    }
    return true;
}

bool TestUser::Slide(HWND trackbar, int position) {
    if (!CanTakeInput(trackbar))
        return false;
    SetFocus(trackbar);
    bool ok = TrackbarUserSlide(trackbar, position);
    PumpUntilIdle();
    return ok;
}

bool TestUser::PickDate(HWND picker, const SYSTEMTIME* date) {
    if (!CanTakeInput(picker) || !IsClass(picker, DATETIMEPICK_CLASSW))
        return false;
    bool ok = DatePickerUserPick(picker, date);
    PumpUntilIdle();
    return ok;
}

bool TestUser::SelectTab(HWND tab, int index) {
    if (!CanTakeInput(tab))
        return false;
    bool ok = TabUserSelect(tab, index);
    PumpUntilIdle();
    return ok;
}

std::u16string TestUser::Text(HWND window) {
    int n = GetWindowTextLengthW(window);
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    n = GetWindowTextW(window, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::vector<std::u16string> TestUser::ShownLines(HWND staticText) {
    const DWORD style = StyleOf(staticText);
    const DWORD type = style & SS_TYPEMASK;
    const UINT format = ((type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) ? DT_WORDBREAK : DT_SINGLELINE) |
                        ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    HDC hdc = CreateCompatibleDC(nullptr);
    SelectObject(hdc, ControlFont(staticText));
    std::vector<std::u16string> lines = DrawnLines(hdc, Text(staticText), format, ClientRectOf(staticText).right);
    DeleteDC(hdc);
    return lines;
}

std::u16string TestUser::TooltipText(HWND control) {
    for (auto& w : AllWindows())
        if (IsClass(w->handle, TOOLTIPS_CLASSW))
            if (auto text = TooltipTextFor(w->handle, control))
                return *text;
    return {};
}

UINT TestUser::CheckState(HWND button) { return static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)); }

bool TestUser::IsEnabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

bool TestUser::IsVisible(HWND window) { return IsWindowVisible(window) != FALSE; }

std::vector<std::u16string> TestUser::Items(HWND control) {
    std::vector<std::u16string> out;
    bool combo = IsClass(control, WC_COMBOBOXW);
    if (IsClass(control, WC_TABCONTROLW)) {
        int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR buffer[256] = {};
            TCITEMW item{TCIF_TEXT, 0, 0, buffer, 256, 0, 0};
            SendMessageW(control, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.emplace_back(buffer);
        }
        return out;
    }
    if (IsClass(control, WC_LISTVIEWW)) {
        int count = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR buffer[256] = {};
            LVITEMW item{};
            item.pszText = buffer;
            item.cchTextMax = 256;
            SendMessageW(control, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.emplace_back(buffer);
        }
        return out;
    }
    int count = static_cast<int>(SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::u16string text(static_cast<std::size_t>(std::max<LRESULT>(length, 8)) + 1, u'\0');
        LRESULT got = SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(got, 0)));
        out.push_back(text);
    }
    return out;
}

int TestUser::Selection(HWND control) {
    if (IsClass(control, WC_COMBOBOXW))
        return static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
    if (IsClass(control, WC_TABCONTROLW))
        return static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0));
    if (IsClass(control, WC_LISTVIEWW))
        return static_cast<int>(SendMessageW(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return static_cast<int>(SendMessageW(control, LB_GETCURSEL, 0, 0));
}

} // namespace platform
