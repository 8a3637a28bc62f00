// The uninstall page: runs the uninstall worker on its own thread, shows
// its progress and hands over to the finish page when it is done.
#pragma once

#include <thread>

#include "setup_wizard/pages/uninstall_page_base.h"
#include "setup_wizard/static_trans.h"

class CDlg_UinstallDoing : public CUninstallPage {
public:
    explicit CDlg_UinstallDoing(CDlg_UnistallMainManage* frame);
    ~CDlg_UinstallDoing() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;

private:
    LRESULT OnUninstallNotify(WPARAM wParam, LPARAM lParam);

    CStaticTrans m_status;
    std::thread m_worker;
};
