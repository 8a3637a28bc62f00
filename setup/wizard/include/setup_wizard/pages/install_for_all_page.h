// The main page: language, printer model and install method, the licence
// agreement and the Install button.
#pragma once

#include <memory>
#include <vector>

#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"

class CDlg_InstallForAll : public CPicturePage {
public:
    explicit CDlg_InstallForAll(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Shows the install methods of the model the model combo shows and
    // preselects one (also after the frame selected a model). Asks whether
    // the computer has a wireless adapter, unless `askAdapter` is false: the
    // answer read last still holds (the page has just asked, at its start).
    void OnModelChanged(bool askAdapter = true);

    int m_installMethod = 0; // the radio group: 0 USB, 1 one-step wireless, 2 wired, 3 wireless
    int m_languageIndex = -1;
    int m_modelIndex = -1;

private:
    void OnLanguageChanged();
    void OnModelSelChange();
    void OnAgreeClicked();
    void OnInstall();
    void OnGuideLink(NMHDR* header, LRESULT* result);
    void OnLicenceLink(NMHDR* header, LRESULT* result);
    void LoadPictures();
    // Sets the frame's Wi-Fi connection flag from the connected profile.
    void ReadWifiConnection();

    bool m_wirelessAdapter = false; // the last answer of HasWirelessAdapter
    PageBitmap m_methodPictures[4];
    CxSkinButton m_install;
    std::vector<std::unique_ptr<CStaticTrans>> m_texts;
};
