// The dialog manager: the default dialog procedure, keyboard navigation
// (Tab, arrows in groups, Enter for the default button, Esc), and the
// helpers that reach a dialog's controls by id.
#include <algorithm>

#include "platform/text.h"
#include "windows/dialog_internal.h"

namespace platform::windows {
namespace {

bool Usable(HWND control) {
    DWORD style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog in order, entering child dialogs that hold controls.
void Controls(HWND parent, std::vector<HWND>& out) {
    std::vector<HWND> children;
    if (auto w = Find(parent, false)) {
        std::lock_guard g(TableLock());
        children = w->children;
    }
    for (HWND c : children) {
        if ((ExStyleOf(c) & WS_EX_CONTROLPARENT) && Usable(c))
            Controls(c, out);
        else
            out.push_back(c);
    }
}

UINT DialogCode(HWND control, MSG* msg = nullptr) {
    return static_cast<UINT>(
        SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// The button Enter presses: a focused push button, else the default one.
void PressDefault(HWND dialog) {
    HWND focus = GetFocus();
    int id;
    HWND button;
    if (focus && IsChild(dialog, focus) && (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        button = focus;
        id = GetDlgCtrlID(focus);
    } else {
        LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        button = GetDlgItem(dialog, id);
    }
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void PressCancel(HWND dialog) {
    HWND button = GetDlgItem(dialog, IDCANCEL);
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(0);
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A control whose text has "&c" for the character typed.
HWND MnemonicTarget(HWND dialog, WCHAR c) {
    std::vector<HWND> all;
    Controls(dialog, all);
    char16_t folded = FoldCase(static_cast<char16_t>(c));
    for (std::size_t i = 0; i < all.size(); ++i) {
        std::u16string text = TextOf(all[i]);
        for (std::size_t k = 0; k + 1 < text.size(); ++k) {
            if (text[k] != u'&')
                continue;
            if (text[k + 1] == u'&') {
                ++k;
                continue;
            }
            if (FoldCase(text[k + 1]) != folded)
                break;
            // A label hands the focus to the next control that takes it.
            if (DialogCode(all[i]) & DLGC_STATIC) {
                for (std::size_t j = i + 1; j < all.size(); ++j)
                    if (Usable(all[j]) && !(DialogCode(all[j]) & DLGC_STATIC))
                        return all[j];
                return nullptr;
            }
            return Usable(all[i]) ? all[i] : nullptr;
        }
    }
    return nullptr;
}

} // namespace

void FocusDialogControl(HWND control) {
    if (DialogCode(control) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

} // namespace platform::windows

bool platform::DialogAnswersDirectly(UINT message) {
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
           message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
           message == WM_INITDIALOG;
}

using namespace platform;
using namespace platform::windows;

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc ? proc(dialog, message, wParam, lParam) : 0;
    if (handled) {
        if (platform::DialogAnswersDirectly(message))
            return handled;
        return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog))
        return 0;
    auto data = DialogOf(dialog);
    switch (message) {
    case WM_ERASEBKGND: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (!brush)
            brush = reinterpret_cast<HBRUSH>(DefWindowProcW(dialog, WM_CTLCOLORDLG, wParam, 0));
        RECT r = ClientRectOf(dialog);
        FillRect(hdc, &r, brush);
        return 1;
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        return data && data->defId ? MAKELRESULT(data->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
        if (!data)
            return FALSE;
        // The old default button turns plain and the new one default.
        if (HWND old = GetDlgItem(dialog, static_cast<int>(data->defId)))
            if (DialogCode(old) & DLGC_DEFPUSHBUTTON)
                SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        data->defId = static_cast<LONG_PTR>(wParam);
        if (HWND now = GetDlgItem(dialog, static_cast<int>(wParam)))
            if (DialogCode(now) & DLGC_UNDEFPUSHBUTTON)
                SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (data && LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                data->savedFocus = focus;
        }
        return 0;
    case WM_SETFOCUS: {
        HWND to = data && data->savedFocus && IsWindow(data->savedFocus) ? data->savedFocus
                                                                          : GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (to)
            FocusDialogControl(to);
        return 0;
    }
    case WM_SHOWWINDOW:
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_INITDIALOG:
        return 0;
    default:
        return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!dialog || !msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    HWND target = msg->hwnd;
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DialogCode(target, msg);
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0))
                FocusDialogControl(next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, GetFocus(), previous);
            if (next && next != GetFocus()) {
                SetFocus(next);
                // Moving through a group of radio buttons checks the one reached.
                if (DialogCode(next) & DLGC_RADIOBUTTON)
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN:
            PressDefault(dialog);
            return TRUE;
        case VK_ESCAPE:
            PressCancel(dialog);
            return TRUE;
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DialogCode(target, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        if (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B)
            return TRUE;
        if (HWND to = MnemonicTarget(dialog, static_cast<WCHAR>(msg->wParam))) {
            UINT toCode = DialogCode(to);
            FocusDialogControl(to);
            if ((toCode & DLGC_BUTTON) && !(toCode & DLGC_STATIC))
                SendMessageW(to, BM_CLICK, 0, 0);
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all;
    Controls(dialog, all);
    std::vector<HWND> stops;
    for (HWND c : all)
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c))
            stops.push_back(c);
    if (stops.empty())
        return control;
    auto at = std::find(all.begin(), all.end(), control);
    if (!control || at == all.end())
        return previous ? stops.back() : stops.front();
    std::size_t n = all.size(), i = static_cast<std::size_t>(at - all.begin());
    for (std::size_t step = 1; step <= n; ++step) {
        HWND c = all[previous ? (i + n - step) % n : (i + step) % n];
        if ((StyleOf(c) & WS_TABSTOP) && Usable(c))
            return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> all;
    Controls(dialog, all);
    auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return GetNextDlgTabItem(dialog, nullptr, previous);
    // The group runs from a WS_GROUP control to the next one.
    std::size_t i = static_cast<std::size_t>(at - all.begin());
    std::size_t first = i;
    while (first > 0 && !(StyleOf(all[first]) & WS_GROUP))
        --first;
    std::size_t last = i + 1;
    while (last < all.size() && !(StyleOf(all[last]) & WS_GROUP))
        ++last;
    std::size_t n = last - first;
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t k = first + (previous ? (i - first + n - step) % n : (i - first + step) % n);
        if (Usable(all[k]))
            return all[k];
    }
    return control;
}

HWND GetDlgItem(HWND dialog, int id) {
    if (!Find(dialog))
        return nullptr;
    // Pages ask for their controls by the dozen as they start.
    if (HWND child = ChildWithId(dialog, id))
        return child;
    SetLastError(1421L); // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    if (!Find(window))
        return 0;
    return IdOf(window);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int chars) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (buffer && chars > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, chars));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    std::u16string wide = ToUtf16(text);
    return SetDlgItemTextW(dialog, id, wide.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    std::u16string text = TextOf(control);
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::size_t digitsStart = i;
    unsigned long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
        if (value > 0xFFFFFFFFull)
            return 0; // too large: not translated
    }
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i == digitsStart || i != text.size())
        return 0;
    if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!Find(dialog))
        return FALSE;
    for (int id = firstId; id <= lastId; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessageW(control, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
