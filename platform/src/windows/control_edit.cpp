// Edit controls. The text limit holds for what the user types (and
// EM_REPLACESEL), not for WM_SETTEXT; WM_SETTEXT still tells the parent
// the text changed (EN_UPDATE, EN_CHANGE), except in a multi-line edit.
#include <algorithm>

#include "platform/clipboard.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

constexpr UINT kDefaultLimit = 0x7FFF;       // before EM_LIMITTEXT
constexpr UINT kLargestLimit = 0x7FFFFFFE;   // EM_LIMITTEXT with 0

struct EditData : ControlData {
    UINT limit = kDefaultLimit;
    int selStart = 0;
    int selEnd = 0;
    bool modified = false;
    bool canUndo = false;
    std::u16string undoText;
    int undoSel = 0;
    WCHAR passwordChar = u'*';
    bool focused = false;
};

int Length(HWND edit) { return static_cast<int>(TextOf(edit).size()); }

void Changed(HWND edit) {
    NotifyCommand(edit, EN_UPDATE);
    NotifyCommand(edit, EN_CHANGE);
    InvalidateRect(edit, nullptr, TRUE);
}

void KeepForUndo(HWND edit, EditData& data) {
    data.undoText = TextOf(edit);
    data.undoSel = std::min(data.selStart, data.selEnd);
    data.canUndo = true;
}

// Replaces the selection with `text`, within the limit when `limited`.
// False when nothing could go in.
bool ReplaceSelection(HWND edit, EditData& data, std::u16string text, bool limited) {
    std::u16string current = TextOf(edit);
    int a = std::min(data.selStart, data.selEnd), b = std::max(data.selStart, data.selEnd);
    a = std::clamp(a, 0, static_cast<int>(current.size()));
    b = std::clamp(b, 0, static_cast<int>(current.size()));
    if (limited) {
        std::size_t room = data.limit > current.size() - static_cast<std::size_t>(b - a)
                               ? data.limit - (current.size() - static_cast<std::size_t>(b - a))
                               : 0;
        if (text.size() > room) {
            text.resize(room);
            NotifyCommand(edit, EN_MAXTEXT);
            if (text.empty())
                return false;
        }
    }
    KeepForUndo(edit, data);
    current.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), text);
    SetTextOf(edit, current);
    data.selStart = data.selEnd = a + static_cast<int>(text.size());
    data.modified = true;
    Changed(edit);
    return true;
}

std::u16string Selected(HWND edit, const EditData& data) {
    std::u16string text = TextOf(edit);
    auto a = static_cast<std::size_t>(std::clamp(std::min(data.selStart, data.selEnd), 0, Length(edit)));
    auto b = static_cast<std::size_t>(std::clamp(std::max(data.selStart, data.selEnd), 0, Length(edit)));
    return text.substr(a, b - a);
}

// A password is never copied out; an empty selection leaves the clipboard as it was.
bool Copy(HWND edit, const EditData& data) {
    if ((StyleOf(edit) & ES_PASSWORD) || data.selStart == data.selEnd)
        return false;
    return PutClipboardText(edit, Selected(edit, data));
}

void Cut(HWND edit, EditData& data) {
    if (!(StyleOf(edit) & ES_READONLY) && Copy(edit, data))
        ReplaceSelection(edit, data, u"", false);
}

// Pasted text goes in as typed text does, within the limit; a single-line
// edit takes it up to its first line break. (A number-only edit takes
// anything pasted, as on Windows.)
void Paste(HWND edit, EditData& data) {
    if (StyleOf(edit) & ES_READONLY)
        return;
    auto text = ClipboardText(edit);
    if (!text || text->empty())
        return;
    if (!(StyleOf(edit) & ES_MULTILINE))
        text->resize(std::min(text->size(), text->find_first_of(u"\r\n")));
    ReplaceSelection(edit, data, *text, true);
}

bool Typed(HWND edit, EditData& data, WCHAR c) {
    DWORD style = StyleOf(edit);
    // Ctrl+C, Ctrl+X, Ctrl+V go through the messages, so that a subclass sees them.
    const UINT clipboardMessage = c == 0x03 ? WM_COPY : c == 0x18 ? WM_CUT : c == 0x16 ? WM_PASTE : 0;
    if (clipboardMessage) {
        SendMessageW(edit, clipboardMessage, 0, 0);
        return true;
    }
    if (style & ES_READONLY) {
        MessageBeep(0);
        return false;
    }
    if (c == 0x08) { // backspace
        if (data.selStart == data.selEnd) {
            if (data.selStart == 0)
                return false;
            data.selStart -= 1;
        }
        return ReplaceSelection(edit, data, u"", false);
    }
    if (c == 0x01) { // Ctrl+A
        data.selStart = 0;
        data.selEnd = Length(edit);
        return true;
    }
    bool multiline = (style & ES_MULTILINE) != 0;
    if (c == u'\r' && multiline)
        return ReplaceSelection(edit, data, u"\r\n", true);
    if (c < 0x20 && !(c == u'\t' && multiline))
        return false;
    // A number-only edit refuses anything but digits.
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) {
        MessageBeep(0);
        return false;
    }
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
        c = static_cast<WCHAR>(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
        c = static_cast<WCHAR>(c - u'A' + u'a');
    return ReplaceSelection(edit, data, std::u16string(1, c), true);
}

void Paint(HWND edit, HDC hdc, const EditData& data) {
    RECT client = ClientRectOf(edit);
    DWORD style = StyleOf(edit);
    bool field = IsWindowEnabled(edit) && !(style & ES_READONLY);
    FillRect(hdc, &client, ControlBrush(edit, hdc, field ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
    RECT inner = client;
    if ((style & WS_BORDER) || (ExStyleOf(edit) & WS_EX_CLIENTEDGE)) {
        Draw3dFrame(hdc, client, true);
        InflateRect(&inner, -3, -2);
    }
    std::u16string text = TextOf(edit);
    if (style & ES_PASSWORD)
        text.assign(text.size(), data.passwordChar);
    UINT align = (style & ES_RIGHT) ? DT_RIGHT : (style & ES_CENTER) ? DT_CENTER : DT_LEFT;
    bool multiline = (style & ES_MULTILINE) != 0;
    UINT format = DT_NOPREFIX | align | (multiline ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    int a = std::min(data.selStart, data.selEnd), b = std::max(data.selStart, data.selEnd);
    if (data.focused && !multiline && a < b && b <= static_cast<int>(text.size()) && align == DT_LEFT) {
        // The selection shows highlighted.
        SelectObject(hdc, ControlFont(edit));
        SIZE before{0, 0}, selected{0, 0};
        GetTextExtentPoint32W(hdc, text.c_str(), a, &before);
        GetTextExtentPoint32W(hdc, text.c_str() + a, b - a, &selected);
        RECT mark{inner.left + before.cx, inner.top, inner.left + before.cx + selected.cx, inner.bottom};
        FillRect(hdc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawControlText(edit, hdc, text.substr(0, static_cast<std::size_t>(a)), inner, format);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        DrawControlText(edit, hdc, text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)), mark,
                        format);
        RECT after = inner;
        after.left = mark.right;
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        DrawControlText(edit, hdc, text.substr(static_cast<std::size_t>(b)), after, format);
        return;
    }
    DrawControlText(edit, hdc, text, inner, format);
}

} // namespace

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto data = EnsureControl<EditData>(edit);
    if (!data)
        return 0;
    DWORD style = StyleOf(edit);
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        auto* msg = reinterpret_cast<MSG*>(lParam);
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && msg && msg->message == WM_KEYDOWN &&
            msg->wParam == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETTEXT: {
        DefWindowProcW(edit, WM_SETTEXT, wParam, lParam);
        data->selStart = data->selEnd = 0;
        data->modified = false;
        data->canUndo = false;
        if (!(style & ES_MULTILINE)) {
            NotifyCommand(edit, EN_UPDATE);
            NotifyCommand(edit, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_CHAR:
        Typed(edit, *data, static_cast<WCHAR>(wParam));
        return 0;
    case WM_KEYDOWN: {
        int length = Length(edit);
        bool extend = GetKeyState(VK_SHIFT) < 0;
        int caret = data->selEnd;
        switch (wParam) {
        case VK_DELETE:
            if (style & ES_READONLY)
                return 0;
            if (data->selStart == data->selEnd) {
                if (data->selEnd >= length)
                    return 0;
                data->selEnd += 1;
            }
            ReplaceSelection(edit, *data, u"", false);
            return 0;
        case VK_LEFT:
            caret = std::max(0, caret - 1);
            break;
        case VK_RIGHT:
            caret = std::min(length, caret + 1);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = length;
            break;
        default:
            return 0;
        }
        data->selEnd = caret;
        if (!extend)
            data->selStart = caret;
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    }
    case EM_GETSEL: {
        int a = std::min(data->selStart, data->selEnd), b = std::max(data->selStart, data->selEnd);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        return MAKELRESULT(a, b);
    }
    case EM_SETSEL: {
        int length = Length(edit);
        int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
        if (a == -1) {
            // -1 takes the selection away, leaving the caret where it was.
            data->selStart = data->selEnd;
        } else {
            if (b == -1 || b > length)
                b = length;
            data->selStart = std::clamp(a, 0, length);
            data->selEnd = std::clamp(b, 0, length);
        }
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    }
    case EM_REPLACESEL: {
        std::u16string text = WideFrom(reinterpret_cast<LPCWSTR>(lParam));
        bool keepUndo = data->canUndo;
        std::u16string undoText = data->undoText;
        int undoSel = data->undoSel;
        ReplaceSelection(edit, *data, text, true);
        if (!wParam) {
            data->canUndo = keepUndo;
            data->undoText = undoText;
            data->undoSel = undoSel;
        }
        return 0;
    }
    case EM_LIMITTEXT:
        data->limit = wParam ? static_cast<UINT>(wParam) : kLargestLimit;
        return 0;
    case EM_GETLIMITTEXT:
        return data->limit;
    case EM_CANUNDO:
        return data->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
        if (!data->canUndo)
            return FALSE;
        // Undoing again redoes: the texts change places.
        std::u16string now = TextOf(edit);
        SetTextOf(edit, data->undoText);
        data->undoText = now;
        data->selStart = data->selEnd = std::min(data->undoSel, Length(edit));
        data->modified = true;
        Changed(edit);
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        data->canUndo = false;
        data->undoText.clear();
        return 0;
    case EM_GETMODIFY:
        return data->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        data->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        SetWindowLongPtrW(edit, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        return TRUE;
    case EM_SETPASSWORDCHAR:
        data->passwordChar = static_cast<WCHAR>(wParam);
        SetWindowLongPtrW(edit, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
        return 0;
    case EM_GETPASSWORDCHAR:
        return (style & ES_PASSWORD) ? data->passwordChar : 0;
    case EM_GETLINECOUNT: {
        if (!(style & ES_MULTILINE))
            return 1;
        auto text = TextOf(edit);
        return 1 + std::count(text.begin(), text.end(), u'\n');
    }
    case WM_COPY:
        Copy(edit, *data);
        return 0;
    case WM_CUT:
        Cut(edit, *data);
        return 0;
    case WM_PASTE:
        Paste(edit, *data);
        return 0;
    case WM_CLEAR:
        if (!(style & ES_READONLY) && data->selStart != data->selEnd)
            ReplaceSelection(edit, *data, u"", false);
        return 0;
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(edit))
            return 0;
        SetFocus(edit);
        data->selStart = data->selEnd = Length(edit);
        return 0;
    case WM_LBUTTONDBLCLK:
        data->selStart = 0;
        data->selEnd = Length(edit);
        return 0;
    case WM_SETFOCUS:
        data->focused = true;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyCommand(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        data->focused = false;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyCommand(edit, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(edit, &ps))
            Paint(edit, hdc, *data);
        EndPaint(edit, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(edit, message, wParam, lParam);
    }
}

} // namespace platform::windows
