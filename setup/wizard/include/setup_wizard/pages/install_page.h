// The install page: runs the install worker and the thread that closes the
// system's new-hardware windows, shows the worker's progress on a bar that
// creeps forward between reports, and hands over to the finish page.
#pragma once

#include <thread>

#include "setup_engine/install_progress.h"
#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/static_trans.h"

class CDlg_Install : public CPicturePage {
public:
    explicit CDlg_Install(CDlg_MainManage* frame);
    ~CDlg_Install() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    int ProgressPosition() const { return m_progress.position(); }

private:
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnInstallNotify(WPARAM wParam, LPARAM lParam);
    void ShowProgress();
    // Waits for both threads; nothing to wait for when they ended before.
    void JoinThreads();

    InstallProgressBar m_progress;
    CStaticTrans m_notice;
    std::thread m_worker;
    std::thread m_hardwareWindows;
    UINT_PTR m_timer = 0;
};
