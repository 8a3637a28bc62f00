/*
 * Runs dialogs from resource templates, modal or modeless, and routes their messages to a CDialog
 * object. DialogProc binds the object on WM_INITDIALOG through the pointer passed at creation,
 * then finds it through DWLP_USER, and unbinds it on WM_NCDESTROY or in the destructor. Dispatch
 * tries OnNotify, the message map, a subclassed child's reflected handler, and built-in OK and
 * Cancel handling in turn. It then returns the answer in the form the dialog manager reads for
 * that message. UpdateData drives DoDataExchange and focuses a control that failed validation.
 */
#include "classlib/dialog.h"

#include "classlib/win_app.h"
#include "message_filter.h"
#include "platform/controls.h"

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parentWindow(parent) {}

// Unbinding before DestroyWindow means DialogProc finds no object for the messages sent during
// destruction, so none of them reach this object's handlers.
CDialog::~CDialog() {
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND window = m_hWnd;
        SetWindowLongPtrW(window, DWLP_USER, 0);
        RemovePropW(window, classlib::kDialogObjectProperty);
        m_hWnd = nullptr;
        DestroyWindow(window);
    }
}

INT_PTR CDialog::DoModal() {
    // The filter stays installed for the length of the modal loop, so PreTranslateMessage sees
    // this dialog's messages; nested modal dialogs share one filter.
    classlib::ModalMessageFilter filter;
    return DialogBoxParamW(TemplateModule(), MAKEINTRESOURCEW(m_templateId), m_parentWindow,
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, HWND parent) {
    // One window per object: a bound object refuses, and a failed creation also returns FALSE.
    if (m_hWnd)
        return FALSE;
    m_templateId = templateId;
    m_parentWindow = parent;
    return CreateDialogParamW(TemplateModule(), MAKEINTRESOURCEW(templateId), parent, &CDialog::DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

HINSTANCE CDialog::TemplateModule() const { return AfxGetResourceHandle(); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate != FALSE);
    DoDataExchange(&dx);
    // The dialog stays open, the failing control gets the focus, and EM_SETSEL 0, -1 selects all
    // of its text when it is an edit box.
    if (HWND bad = dx.FailedControl()) {
        SetFocus(bad);
        SendMessageW(bad, EM_SETSEL, 0, -1);
        return FALSE;
    }
    return !dx.Failed();
}

BOOL CDialog::OnInitDialog() {
    // Loads the controls from the members; returning TRUE lets the dialog manager set the default
    // focus.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Closes only when every value saved and validated.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

bool CDialog::OnNotify(NMHDR*, LRESULT*) { return false; }

LRESULT CDialog::Default() {
    // Only sets a flag: Dispatch then reports the message as unhandled, so the dialog manager does
    // its own processing.
    m_wantDefault = true;
    return 0;
}

INT_PTR CDialog::BindAndInit(HWND dialog) {
    m_hWnd = dialog;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    // The links are set before OnInitDialog, so messages sent from inside it already find the
    // object through DWLP_USER.
    SetPropW(dialog, classlib::kDialogObjectProperty, this);
    return OnInitDialog();
}

INT_PTR CDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is the this pointer that was passed to DialogBoxParamW or CreateDialogParamW.
    if (message == WM_INITDIALOG)
        return reinterpret_cast<CDialog*>(lParam)->BindAndInit(dialog);
    auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages arriving before WM_INITDIALOG, or after unbinding, get FALSE, which leaves them to
    // the dialog manager.
    if (!self)
        return FALSE;
    if (message == WM_NCDESTROY) {
        // Unbinding here leaves m_hWnd null once the window is gone, so the destructor does not
        // touch a dead handle.
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        RemovePropW(dialog, classlib::kDialogObjectProperty);
        self->m_hWnd = nullptr;
        return FALSE;
    }
    return self->Dispatch(message, wParam, lParam);
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dialog = m_hWnd;
    // m_current is saved and restored because a handler may send another message to this dialog,
    // which re-enters Dispatch.
    CurrentMessage saved = m_current;
    m_current = {message, wParam, lParam};
    m_wantDefault = false;
    bool handled = false;
    LRESULT result = 0;
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // OnNotify goes first, so a derived class can claim notifications before the map looks up
        // code and idFrom; property pages use this for the sheet's notifications.
        handled = OnNotify(header, &result);
        if (!handled) {
            if (const auto* e = classlib::FindEntry(GetMessageMap(), message, header->code,
                                                    static_cast<UINT>(header->idFrom))) {
                result = CallHandler(*e, wParam, lParam);
                handled = true;
            }
        }
    } else if (message == WM_COMMAND) {
        UINT code = HIWORD(wParam), id = LOWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (const auto* e = classlib::FindEntry(GetMessageMap(), message, code, id)) {
            CallHandler(*e, wParam, lParam);
            handled = true;
        } else if (CWnd* child = control ? FromSubclassed(control) : nullptr; child && child->OnChildNotify(code)) {
            handled = true;
        } else if (code == BN_CLICKED && id == IDOK) {
            OnOK();
            handled = true;
        } else if (code == BN_CLICKED && id == IDCANCEL) {
            OnCancel();
            handled = true;
        }
    } else if (const auto* e = classlib::FindEntry(GetMessageMap(), message, 0, 0)) {
        result = CallHandler(*e, wParam, lParam);
        handled = true;
    }
    // A handler may have destroyed the window or unbound the object. In that case m_current is not
    // restored and a Default() request is not honoured.
    if (IsWindow(dialog) && reinterpret_cast<CDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)) == this) {
        m_current = saved;
        if (m_wantDefault)
            handled = false;
    }
    if (!handled)
        return FALSE;
    // For messages where DialogAnswersDirectly holds, the result is returned directly; the test's
    // WM_CTLCOLORSTATIC is one. For the rest, the result goes in DWLP_MSGRESULT and TRUE marks the
    // message handled. A command handler's result stays 0.
    if (platform::DialogAnswersDirectly(message))
        return static_cast<INT_PTR>(result);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}
