// The network search page: a bar filling towards the longest the search
// can take while a worker searches; the found-printers page follows when
// the search is done. The worker ends at once when the page goes.
#pragma once

#include <thread>

#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/static_trans.h"

class CDlg_SearchNetPrint : public CPicturePage {
public:
    explicit CDlg_SearchNetPrint(CDlg_MainManage* frame);
    ~CDlg_SearchNetPrint() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    static constexpr UINT_PTR kTimerId = 1;
    LONG m_progress = 0; // seconds since the page was shown

private:
    LRESULT OnShowWindow(WPARAM shown, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnSearchNotify(WPARAM code, LPARAM);

    CStaticTrans m_label;
    HANDLE m_stopSearch; // set when the page goes: the worker's waits end at once
    std::thread m_worker;
};
