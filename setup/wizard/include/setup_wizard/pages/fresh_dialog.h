// The refresh box: searches again while the found-printers page waits.
#pragma once

#include <thread>

#include "setup_wizard/setup_dialog.h"

// Posted by the refresh worker when its search is done.
constexpr UINT WM_SEARCH_DONE = 0xB41;

class CDlg_Fresh : public CSetupDialog {
public:
    explicit CDlg_Fresh(CDlg_MainManage* frame);
    ~CDlg_Fresh() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;

    CDlg_MainManage* m_pMainManage;

private:
    LRESULT OnSearchDone(WPARAM, LPARAM);
    std::thread m_worker;
};
