// The two control classes of FaxContacts: a push button with a tooltip and
// a text box with a tooltip, a typing and paste filter and a message when
// its text limit is reached. The owning dialog binds them to its controls
// by id and sets their tip, filter kind and limit while initialising.
#pragma once

#include "phone_book/input_filters.h"
#include "platform/window.h"

class CQvButton {
public:
    CQvButton() = default;
    virtual ~CQvButton();
    CQvButton(const CQvButton&) = delete;
    CQvButton& operator=(const CQvButton&) = delete;

    // Takes over the dialog's control `id`; FALSE when there is none.
    BOOL SubclassDlgItem(int id, HWND parent);
    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetTipWindow() const { return m_tip; }

    void SetTipText(LPCWSTR text);
    // The tooltip goes first, then the control.
    BOOL DestroyWindow();
    // Passes the control's mouse messages to its tooltip.
    BOOL PreTranslateMessage(MSG* msg);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMouseMove(UINT flags, POINT point);

    HWND m_hWnd = nullptr;
    HWND m_tip = nullptr;
    POINT m_ptLast{0, 0};

private:
    static LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Unsubclass();
    WNDPROC m_oldProc = nullptr;
};

class CQvEdit : public CQvButton {
public:
    int m_nFilter = kNoFilter;
    int m_bLimitMessage = 1;

    // For the owner's WM_COMMAND: the box's own notifications that it handles
    // itself (EN_MAXTEXT, EN_UPDATE) are taken here; TRUE when taken.
    static BOOL ReflectNotification(WPARAM wParam, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT c, LPARAM lParam);
    void OnPaste();
    void OnMaxText();
};
