// CDialog: a dialog built from a template of the application's current
// resource module, its messages dispatched through the class's message map;
// IDOK and IDCANCEL clicks nobody mapped reach OnOK and OnCancel. The
// object must outlive its window.
#pragma once

#include "classlib/data_exchange.h"
#include "classlib/wnd.h"
#include "platform/dialogs.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, HWND parent = nullptr);
    ~CDialog() override; // destroys a modeless window still open

    // Modal: the value given to EndDialog, or -1 when the dialog could not
    // be built (the last error says why).
    virtual INT_PTR DoModal();
    // Modeless, from the current resource module; false when not created.
    BOOL Create(UINT templateId, HWND parent = nullptr);
    void EndDialog(int result);

    // Moves the data between the controls and the members through
    // DoDataExchange. Saving stops at the first value that fails its check:
    // the user is told, the control gets the focus and this returns FALSE.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Loads the members into the controls; TRUE lets the dialog manager set
    // the focus.
    virtual BOOL OnInitDialog();
    // Saves and checks the members, then ends the dialog with IDOK; a
    // failed check keeps it open.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);

    UINT m_templateId;
    HWND m_parentWindow;

protected:
    // The module DoModal and Create take the template from: the current
    // resource module unless a program keeps its own.
    virtual HINSTANCE TemplateModule() const;
    // WM_NOTIFY before the message map; true when answered in *result.
    virtual bool OnNotify(NMHDR* header, LRESULT* result);
    // A handler calling Default() leaves the message to the dialog manager.
    LRESULT Default() override;

    static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_INITDIALOG binds the object (here from lParam) to the window.
    INT_PTR BindAndInit(HWND dialog);

private:
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool m_wantDefault = false;
};

// The dialog as the other programs' dialogs derive from it; nothing more.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
