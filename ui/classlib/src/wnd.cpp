/*
 * Binds CWnd objects to existing windows by replacing each window's procedure and storing the
 * object pointer in a window property. SubclassProc receives every message, records it in
 * m_current and passes it to WindowProc. WindowProc looks up the message map and calls the
 * handler, or calls Default(), which forwards the recorded message to the replaced procedure. The
 * binding ends on WM_NCDESTROY, on UnsubclassWindow, or in the destructor.
 */
#include "classlib/wnd.h"

#include "platform/dialogs.h"

namespace {

// The window property that leads from a subclassed window to its object.
constexpr char16_t kObjectProperty[] = u"classlib.CWnd";

} // namespace

CWnd::~CWnd() {
    // Unbinding here keeps the window from calling into a destroyed object.
    if (m_oldProc)
        UnsubclassWindow();
}

const classlib::MessageMap* CWnd::ClassMessageMap() {
    // The root of every map chain, with no entries and no base.
    static const classlib::MessageMap map{nullptr, {}};
    return &map;
}

bool CWnd::SubclassWindow(HWND window) {
    if (m_hWnd || !IsWindow(window) || FromSubclassed(window))
        return false;
    // The property is set before the procedure is swapped, so the first message SubclassProc
    // receives already finds the object.
    if (!SetPropW(window, kObjectProperty, this))
        return false;
    m_hWnd = window;
    // SetWindowLongPtrW returns the procedure it replaces, which is kept for Default() and for
    // unbinding.
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND window = m_hWnd;
    // A window bound by CDialog rather than by subclassing has no old procedure, so this returns
    // without clearing m_hWnd.
    if (!m_oldProc)
        return nullptr;
    // If the window is already gone, only the object's fields are cleared.
    if (IsWindow(window)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        RemovePropW(window, kObjectProperty);
    }
    m_oldProc = nullptr;
    m_hWnd = nullptr;
    return window;
}

CWnd* CWnd::FromSubclassed(HWND window) {
    return static_cast<CWnd*>(GetPropW(window, kObjectProperty));
}

HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

std::u16string classlib::WindowText(HWND window) {
    // The +1 leaves room for the terminator. The string is then cut to the count GetWindowTextW
    // actually copied, so empty text gives an empty string.
    std::u16string text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::u16string CWnd::GetWindowText() const { return classlib::WindowText(m_hWnd); }

void CWnd::SetWindowText(const std::u16string& text) { SetWindowTextW(m_hWnd, text.c_str()); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

bool CWnd::OnChildNotify(UINT code) {
    const classlib::MessageMapEntry* e =
        classlib::FindEntry(GetMessageMap(), classlib::kReflectBase + WM_COMMAND, code, 0);
    if (!e)
        return false;
    (this->*e->command)();
    return true;
}

LRESULT CWnd::CallHandler(const classlib::MessageMapEntry& e, WPARAM wParam, LPARAM lParam) {
    // The entry's kind is decided by which member pointer is set, tried in this order. command and
    // commandId handlers answer 0, and commandId receives the control id from LOWORD(wParam).
    if (e.command) {
        (this->*e.command)();
        return 0;
    }
    if (e.commandId) {
        (this->*e.commandId)(LOWORD(wParam));
        return 0;
    }
    if (e.notify) {
        LRESULT result = 0;
        (this->*e.notify)(reinterpret_cast<NMHDR*>(lParam), &result);
        return result;
    }
    return (this->*e.handler)(wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // For other messages, code and id stay 0; FindEntry matches those messages on the message
    // alone.
    UINT code = 0, id = 0;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
        id = LOWORD(wParam);
    } else if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        code = header->code;
        id = static_cast<UINT>(header->idFrom);
    }
    if (const classlib::MessageMapEntry* e = classlib::FindEntry(GetMessageMap(), message, code, id))
        return CallHandler(*e, wParam, lParam);
    return Default();
}

LRESULT CWnd::Default() {
    if (m_oldProc)
        return CallWindowProcW(m_oldProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
    return DefWindowProcW(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* self = FromSubclassed(window);
    if (!self) // unbound meanwhile: nothing sensible to call
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The old procedure is saved before unbinding clears it, and it still gets WM_NCDESTROY;
        // the object ends with m_hWnd null.
        WNDPROC old = self->m_oldProc;
        self->UnsubclassWindow();
        return CallWindowProcW(old, window, message, wParam, lParam);
    }
    // m_current is saved and restored because a handler may send this window another message,
    // which re-enters here.
    CurrentMessage saved = self->m_current;
    self->m_current = {message, wParam, lParam};
    LRESULT result = self->WindowProc(message, wParam, lParam);
    self->m_current = saved;
    return result;
}
