// The base of the pages' dialogs: created from the fax language library
// when it holds the template (else from the plug-in's own resources), texts
// loaded the same way, and context help through the sheet's help map.
#pragma once

#include <string>

#include "classlib/dialog.h"

class CUIApp;
class CPrinterFeatures;

// A text of the fax language library `module`, else the plug-in's own.
std::u16string LoadFaxText(HMODULE module, UINT id);
// Opens the maker's support web site; false when the shell could not.
bool OpenSupportSite(const char* source, const std::u16string& address);

class CUIDialog : public CDialogEx {
public:
    CUIDialog(UINT templateId, CUIApp* app, HWND parent) : CDialogEx(templateId, parent), app_(app) {}

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    // A child of `parent` from `resourceModule` when it holds the template,
    // else from the plug-in's own module.
    virtual BOOL Create(UINT templateId, HWND parent, HMODULE resourceModule);

protected:
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
    // Sets control `ctrlId`'s text to string `stringId` of the printer's language.
    void SetItemText(int ctrlId, UINT stringId, const char* source);
    HMODULE ResourceModule() const;
    // The printer features of the sheet's printer; null without them.
    CPrinterFeatures* Features() const;

    CUIApp* app_;
};

// The pages' dialogs as a kind of their own.
class CPropDlg : public CUIDialog {
public:
    using CUIDialog::CUIDialog;
};
