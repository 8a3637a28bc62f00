// The one-step wireless page: runs the Wi-Fi tool in mode 1, reads its
// result, tells the user why it failed or looks for the printer it put on
// the network, and hands a found printer to the install page. A bar moves
// while it works.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "setup_discovery/net_printer_record.h"
#include "setup_engine/install_context.h"
#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/static_trans.h"
#include "setup_wizard/wifi_tool.h"
#include "setup_wizard/worker_gate.h"

class Dlg_Wificonfig : public CPicturePage {
public:
    explicit Dlg_Wificonfig(CDlg_MainManage* frame);
    // The tool is ended and both threads have ended before the page goes.
    ~Dlg_Wificonfig() override;

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;

    // What the threads post with WM_INSTALL_NOTIFY.
    enum Notice : WPARAM {
        kPrinterFound = 0,
        kToolEnded = 1,
        kBackToMain = 2, // lParam: the failure box to show first, or 0
        kReadFailed = 3,
        kNotFound = 4,
    };
    static constexpr UINT_PTR kTimerId = 1;

    // The box "search again?": 1 for another three tries; 0 after the user
    // declined or after a second series (the page then goes back).
    int AskSearchAgain();

    WifiToolResult m_result;
    LONG m_progress = 0;
    bool m_animating = true;
    bool m_retried = false;

private:
    LRESULT OnShowWindow(WPARAM shown, LPARAM);
    LRESULT OnTimer(WPARAM id, LPARAM);
    LRESULT OnInstallNotify(WPARAM notice, LPARAM detail);
    LRESULT OnStatus(WPARAM textId, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);

    void StartTool();
    // A series of three tries; the first one waits for the page's go first.
    void StartSearchThread(bool afterTool);
    void FindConfiguredPrinterThread(HWND page, std::u16string model, bool afterTool);
    void LeavePage(LONG state);
    // Ends the tool, stops both threads and waits for them.
    void StopThreads();

    CStaticTrans m_status;
    bool m_started = false;
    std::thread m_reader;
    std::thread m_search;
    std::unique_ptr<WorkerGate> m_gate;
    HANDLE m_stopSearch; // set when the page goes: the search thread's socket waits end at once
    NetPrinterList m_records;                 // the search thread's
    std::vector<NetInstallEntry> m_found;     // written by the search thread before it posts
};
