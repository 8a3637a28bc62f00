// A page of the uninstall frame: the install pages' look (background
// picture, skinned buttons, transparent texts) hosted by the uninstall
// controller, created hidden on first use and kept until the frame goes.
#pragma once

#include "setup_wizard/pages/picture_page.h"

class CDlg_UnistallMainManage;

class CUninstallPage : public CPicturePage {
public:
    CUninstallPage(UINT templateId, CDlg_UnistallMainManage* frame);

    // Creates the window as a child of the frame; FALSE when the template
    // could not be built.
    BOOL CreatePage();

    CDlg_UnistallMainManage* m_pUnistallManage; // the owning frame, not owned

protected:
    // The uninstall and finish pages filter the keys every page filters.
    BOOL PreTranslateMessage(MSG* msg) override;
};
