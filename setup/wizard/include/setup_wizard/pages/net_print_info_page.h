// The found-printers page: the devices the search found, with a tick box
// each, or an address typed by hand; Next turns the choice into the
// network-install list.
#pragma once

#include <string>

#include "setup_wizard/list_ctrl_link.h"
#include "setup_wizard/pages/picture_page.h"
#include "setup_wizard/skin_button.h"

class CDlg_Fresh;

class CDlg_NetPrintInfo : public CPicturePage {
public:
    explicit CDlg_NetPrintInfo(CDlg_MainManage* frame);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    // One row per found device: name, address (a link unless IPv6), printer name.
    void FillPrinterList();
    void OnModeChanged();
    void OnEnChangeAddress();
    void OnBnClickedNext();
    void OnBnClickedRefresh();
    // Ends a refresh under way at once, its search with it (the wizard is closing).
    void StopRefresh();

    int m_mode = 0;       // 0: the list, 1: an address typed by hand
    int m_byHostName = 0; // install by the printers' host names
    std::u16string m_address;
    CListCtrlLink m_list;
    int m_initialised = 0;

protected:
    bool OnNotify(NMHDR* header, LRESULT* result) override;

private:
    LRESULT OnShowWindow(WPARAM shown, LPARAM);
    void OnAddressChanged();
    void OnBnClickedBack();
    void OnBnClickedExit();
    bool AnyRowTicked() const;
    int RowCount() const;
    std::u16string CellText(int row, int column) const;
    void EnableControl(int id, bool enabled) const;

    CxSkinButton m_refresh, m_back, m_next, m_exit;
    CDlg_Fresh* m_refreshing = nullptr; // the refresh box while it searches
};
