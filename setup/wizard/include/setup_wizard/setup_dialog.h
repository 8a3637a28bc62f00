// The installer's dialogs: class dialogs whose templates come from the
// language library the wizard chose (the program's own resources without
// one), and the pages the wizard frame hosts one at a time.
#pragma once

#include "classlib/dialog.h"

class CDlg_MainManage;

// The module the installer's templates, texts and pictures come from now.
HINSTANCE SetupResourceModule();

class CSetupDialog : public CDialog {
public:
    using CDialog::CDialog;

protected:
    HINSTANCE TemplateModule() const override { return SetupResourceModule(); }
};

// A page of the install wizard: a modeless child dialog of the frame, created
// hidden on first use and kept until the frame is destroyed. A page moves on
// by hiding itself, setting the frame's state and calling the frame's switcher
// for the next page.
class CWizardPage : public CSetupDialog {
public:
    CWizardPage(UINT templateId, CDlg_MainManage* frame);

    // Creates the window as a child of the frame; FALSE when the template
    // could not be built.
    BOOL CreatePage();

    CDlg_MainManage* m_pMainManage; // the owning frame, not owned

protected:
    // Enter and Esc in a page end nothing: the frame owns leaving.
    void OnOK() override {}
    void OnCancel() override {}
};
