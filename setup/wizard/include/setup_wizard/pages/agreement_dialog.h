// The licence dialog: shows the licence text, modal over the frame.
#pragma once

#include <string>

#include "setup_wizard/setup_dialog.h"

class CDlg_Agreement : public CSetupDialog {
public:
    explicit CDlg_Agreement(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;

    std::u16string m_licenceText;
    CDlg_MainManage* m_pMainManage;

private:
    void OnBack();
};
