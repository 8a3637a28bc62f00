// The base of FaxContacts' dialog classes: a class-layer dialog whose
// template comes from FaxContacts' resource module (the language library
// once one is loaded), a help request answered with the dialog's own help
// context, and its text boxes' own notifications handed back to them.
#pragma once

#include <string>

#include "classlib/dialog.h"

class CQvEdit;
class CQvButton;

class CFaxDialog : public CDialog {
public:
    CFaxDialog(UINT templateId, HWND parent, int helpContext);

    INT_PTR DoModal() override;
    // Modeless, shown or not as the template says; false when not created.
    BOOL CreateModeless(HWND parent);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    // The text of a control of this dialog.
    std::u16string ItemText(int id) const;
    void EnableItem(int id, bool enable) const;
    void ShowItem(int id, bool show) const;
    // The text of the item selected in a combo box of this dialog; empty when none is.
    std::u16string ComboSelection(int id) const;

    // Binds a text box with its filter kind, text limit (0: the box's own)
    // and tip string, and a button with its tip string.
    void BindEdit(CQvEdit& edit, int id, int filter, int limit, UINT tipId);
    void BindButton(CQvButton& button, int id, UINT tipId);

protected:
    // The context the help file opens at for a request from `controlId`.
    virtual int HelpContextFor(int controlId) const;

private:
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
    void OnEditNotification(UINT id);
    int m_helpContext;
};
