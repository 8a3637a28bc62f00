#include "windows/qv_controls.h"

#include "faxcontacts_resource_ids.h"
#include "windows/message_tip.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/tooltips.h"

namespace {

constexpr char16_t kControlProperty[] = u"FaxContacts.QvControl";
constexpr UINT_PTR kToolId = 1;
constexpr int kMaxTipWidth = 400;

CQvButton* ControlOf(HWND window) { return static_cast<CQvButton*>(GetPropW(window, kControlProperty)); }

} // namespace

CQvButton::~CQvButton() { Unsubclass(); }

BOOL CQvButton::SubclassDlgItem(int id, HWND parent) {
    HWND control = GetDlgItem(parent, id);
    if (!control || m_hWnd)
        return FALSE;
    m_hWnd = control;
    SetPropW(control, kControlProperty, this);
    m_oldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CQvButton::SubclassProc)));
    return TRUE;
}

void CQvButton::Unsubclass() {
    if (!m_hWnd)
        return;
    if (IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProc));
        RemovePropW(m_hWnd, kControlProperty);
    }
    m_hWnd = nullptr;
}

LRESULT CQvButton::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CQvButton* control = ControlOf(window);
    if (!control)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        WNDPROC old = control->m_oldProc;
        control->Unsubclass();
        return CallWindowProcW(old, window, message, wParam, lParam);
    }
    return control->WindowProc(message, wParam, lParam);
}

LRESULT CQvButton::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(m_oldProc, m_hWnd, message, wParam, lParam);
}

LRESULT CQvButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        // The layer's message loops have no pre-translation step: the
        // control relays its own mouse messages.
        MSG msg{m_hWnd, message, wParam, lParam, 0, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
        PreTranslateMessage(&msg);
    }
    if (message == WM_MOUSEMOVE) {
        OnMouseMove(static_cast<UINT>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    }
    return Default(message, wParam, lParam);
}

void CQvButton::SetTipText(LPCWSTR text) {
    if (text == nullptr || !m_hWnd)
        return;
    if (!m_tip) {
        m_tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
        if (!m_tip)
            return;
        SendMessageW(m_tip, TTM_ACTIVATE, FALSE, 0);
        SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_hWnd;
    tool.uId = kToolId;
    std::u16string copy(text);
    tool.lpszText = copy.data();
    if (SendMessageW(m_tip, TTM_GETTOOLCOUNT, 0, 0) == 0) {
        GetClientRect(m_hWnd, &tool.rect);
        SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_tip, TTM_ACTIVATE, TRUE, 0);
}

BOOL CQvButton::DestroyWindow() {
    if (m_tip) {
        ::DestroyWindow(m_tip);
        m_tip = nullptr;
    }
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CQvButton::PreTranslateMessage(MSG* msg) {
    if (m_tip && msg && msg->hwnd == m_hWnd &&
        (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
        SendMessageW(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    return FALSE;
}

void CQvButton::OnMouseMove(UINT flags, POINT point) {
    if (point.x != m_ptLast.x || point.y != m_ptLast.y) {
        if (m_tip)
            SendMessageW(m_tip, TTM_UPDATE, 0, 0);
        m_ptLast = point;
    }
    Default(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

BOOL CQvEdit::ReflectNotification(WPARAM wParam, LPARAM lParam) {
    auto* edit = dynamic_cast<CQvEdit*>(ControlOf(reinterpret_cast<HWND>(lParam)));
    if (!edit)
        return FALSE;
    switch (HIWORD(wParam)) {
    case EN_MAXTEXT:
        edit->OnMaxText();
        return TRUE;
    case EN_UPDATE:
        return TRUE;
    default:
        return FALSE; // EN_CHANGE and the rest reach the owner
    }
}

LRESULT CQvEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_PASTE:
        OnPaste();
        return 0;
    default:
        return CQvButton::WindowProc(message, wParam, lParam);
    }
}

void CQvEdit::OnChar(UINT c, LPARAM lParam) {
    bool filtered = m_nFilter == kNumberFilter || m_nFilter == kNameFilter || m_nFilter == kSearchFilter;
    if (filtered && c == kCtrlV) {
        OnPaste();
        return;
    }
    bool empty = GetWindowTextLengthW(m_hWnd) == 0;
    if (!filtered || IsTypedCharAllowed(m_nFilter, static_cast<char16_t>(c), empty))
        Default(WM_CHAR, c, lParam);
}

void CQvEdit::OnPaste() {
    std::u16string text;
    if (!platform::ClipboardUnicodeText(m_hWnd, text))
        return;
    std::u16string kept = FilterPastedText(m_nFilter, text);
    SendMessageW(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(kept.c_str()));
}

void CQvEdit::OnMaxText() {
    if (m_bLimitMessage != 1)
        return;
    m_bLimitMessage = 0;
    ShowMessageTip(IDS_TEXT_LIMIT_REACHED, IDS_CAPTION_SEND_FAX, FALSE);
    m_bLimitMessage = 1;
}
