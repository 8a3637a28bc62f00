// CWnd: an object bound to one window. Dialogs derive from it; a control
// object (a picture that opens a link, a button with a tooltip) is bound to
// its control by subclassing, and its message map then sees the control's
// messages before the control's own procedure does.
#pragma once

#include <string>

#include "classlib/message_map.h"
#include "platform/window.h"

namespace classlib {
// The whole text of any window.
std::u16string WindowText(HWND window);
} // namespace classlib

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    static const classlib::MessageMap* ClassMessageMap();
    virtual const classlib::MessageMap* GetMessageMap() const { return ClassMessageMap(); }

    // Binds this object to an existing window (false when it is bound, or the
    // window is gone); unbinds itself when the window is destroyed.
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    // The object bound to a window by SubclassWindow, if any.
    static CWnd* FromSubclassed(HWND window);

    HWND GetDlgItem(int id) const;
    std::u16string GetWindowText() const;
    void SetWindowText(const std::u16string& text);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // A reflected command (a control's own WM_COMMAND its parent did not
    // handle); true when the control's map took it.
    bool OnChildNotify(UINT code);

protected:
    // Dispatches through the message map; unhandled messages go to Default().
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The processing the current message would get without this object.
    virtual LRESULT Default();
    // Runs a map entry's handler for the current message.
    LRESULT CallHandler(const classlib::MessageMapEntry& entry, WPARAM wParam, LPARAM lParam);

    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CurrentMessage m_current;

private:
    static LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC m_oldProc = nullptr;
};
