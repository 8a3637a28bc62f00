// The list page: the product's printer queues with their ports; Delete all
// removes everything, Delete one the chosen queue, Exit leaves.
#pragma once

#include <vector>

#include "setup_engine/uninstall_printers.h"
#include "setup_wizard/pages/uninstall_page_base.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

class CDlg_Unistall : public CUninstallPage {
public:
    explicit CDlg_Unistall(CDlg_UnistallMainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    const std::vector<UninstallPrinter>& Printers() const { return m_printers; }

protected:
    void OnOK() override;     // Delete all
    void OnCancel() override; // Exit

private:
    void OnDeleteOne();
    void OnListClick(NMHDR*, LRESULT* result);
    void ProceedToUninstall();

    std::vector<UninstallPrinter> m_printers;
    CxSkinButton m_deleteAll, m_exit, m_deleteOne;
    CStaticTrans m_introduction;
};
