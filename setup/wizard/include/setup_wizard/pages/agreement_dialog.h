// The licence dialog: shows the licence text, modal over the frame; Back
// closes it.
#pragma once

#include <string>

#include "setup_wizard/page_pictures.h"
#include "setup_wizard/setup_dialog.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

class CDlg_Agreement : public CSetupDialog {
public:
    explicit CDlg_Agreement(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    std::u16string m_licenceText;
    CDlg_MainManage* m_pMainManage;

private:
    void OnBack();
    LRESULT OnEraseBkgnd(WPARAM dc, LPARAM);
    LRESULT OnCtlColorStatic(WPARAM dc, LPARAM control);
    LRESULT OnDrawItem(WPARAM, LPARAM item);

    PageBitmap m_background;
    CxSkinButton m_back;
    CStaticTrans m_heading;
};
