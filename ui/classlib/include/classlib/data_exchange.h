// Dialog data exchange: DoDataExchange names each control and member once;
// the same calls load the members into the controls (UpdateData(FALSE)) and
// save and check what the user entered (UpdateData(TRUE)). A failed check
// tells the user with a message box and marks the exchange failed; the
// calls after it do nothing, and UpdateData gives the control the focus.
#pragma once

#include <string>

#include "platform/window.h"

class CDialog;
class CWnd;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate);

    const bool m_bSaveAndValidate;
    CDialog* const m_pDlgWnd;

    // The control the next checks are about; null when the dialog has none
    // of that id.
    HWND PrepareCtrl(int id);
    // Tells the user `message` and fails the exchange on the last control.
    void Fail(const std::u16string& message);
    bool Failed() const { return m_failed; }
    HWND LastControl() const { return m_lastControl; }
    HWND FailedControl() const { return m_failed ? m_lastControl : nullptr; }

private:
    HWND m_lastControl = nullptr;
    bool m_failed = false;
};

void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
// A whole number in the int range, spaces around it allowed.
void DDX_Text(CDataExchange* dx, int id, int& value);
// BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The radio group that starts at control `firstId` (through the button before
// the next WS_GROUP): the index of the checked button, -1 when none is.
void DDX_Radio(CDataExchange* dx, int firstId, int& index);
// Binds `control` to the dialog's control `id` once (subclassing it).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Checks after the DDX_Text they follow.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
// Loading limits the edit control's typing; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* dx, const std::u16string& value, int maxChars);
