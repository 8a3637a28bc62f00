// The refresh box: searches again while the found-printers page waits. The
// search ends at once when the box goes or is stopped (the wizard closing).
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

    // Ends the search and the box, which then ends as cancelled.
    void Stop();

    CDlg_MainManage* m_pMainManage;

private:
    LRESULT OnSearchDone(WPARAM, LPARAM);
    HANDLE m_stopSearch; // set when the box goes or is stopped: the worker's waits end at once
    std::thread m_worker;
};
