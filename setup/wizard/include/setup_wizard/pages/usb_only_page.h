// The USB-only page: shown instead of the main page when exactly one USB
// printer of a USB-only model is connected; it installs that printer.
#pragma once

#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

class COnlyUsbInsatllDlg : public CPicturePage {
public:
    explicit COnlyUsbInsatllDlg(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    int m_languageIndex = -1;

private:
    void OnLanguageChanged();
    void OnAgreeClicked();
    void OnInstall();
    void OnGuideLink(NMHDR* header, LRESULT* result);
    void OnLicenceLink(NMHDR* header, LRESULT* result);

    CxSkinButton m_install;
    CStaticTrans m_label;
};
