// The page asking whether the printer's wireless network is to be set up:
// yes runs the Wi-Fi tool with the wizard hidden until it ends, no goes on
// to the network search. A second object of this class, never shown, holds
// the tool's run for the one-step wireless page.
#pragma once

#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/skin_button.h"
#include "setup_wizard/static_trans.h"
#include "setup_wizard/wifi_tool.h"

class Dlg_AskShowWIFI : public CPicturePage {
public:
    explicit Dlg_AskShowWIFI(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    void OnBnClickedBack();
    void OnBnClickedNext();
    void OnBnClickedCancel();

    // The tool's pipe ends and process; closed when the object goes.
    WifiToolHandles m_tool;
    int m_choice = 0; // 0: configure the printer's Wi-Fi, 1: it is on the network

private:
    // Runs the tool in mode 0 with the frame hidden, handling this thread's
    // messages until it ends.
    void RunToolWithFrameHidden();

    CStaticTrans m_text;
    CxSkinButton m_back, m_next, m_cancel;
};

// Handles the calling thread's messages until `process` has ended.
void WaitForProcessDispatching(HANDLE process);
