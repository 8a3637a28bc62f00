// The finish page: shown about three seconds, then it records the update
// tool's version for the installed model and ends the wizard by itself.
#pragma once

#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/static_trans.h"

class CDlg_InstallComplete : public CPicturePage {
public:
    explicit CDlg_InstallComplete(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

private:
    LRESULT OnTimer(WPARAM id, LPARAM);

    CStaticTrans m_label;
    UINT_PTR m_timer = 0;
};
