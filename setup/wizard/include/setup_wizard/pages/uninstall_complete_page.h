// The finish page: Finish closes the frame; after a complete removal it
// also removes the product folder, asks for a restart and lets the frame
// start the batch that deletes the program file.
#pragma once

#include "setup_wizard/pages/uninstall_page_base.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

class Cdlg_UnistallComplete : public CUninstallPage {
public:
    explicit Cdlg_UnistallComplete(CDlg_UnistallMainManage* frame);

    BOOL OnInitDialog() override;

protected:
    void OnOK() override; // Finish

private:
    CxSkinButton m_finish;
    CStaticTrans m_notice;
};
