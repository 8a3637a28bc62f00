// The entry dialog (dialog 129): adds a speed-dial entry, optionally into a
// new group, or modifies one with its group memberships.
#pragma once

#include <string>

#include "windows/fax_dialog.h"
#include "windows/qv_controls.h"
#include "windows/report_list.h"

class CFaxContactsDlg;

class CAddItemDlg : public CFaxDialog {
public:
    // Add mode.
    explicit CAddItemDlg(CFaxContactsDlg* mainWindow);
    // Modify mode, with the texts of the phone list's row.
    CAddItemDlg(CFaxContactsDlg* mainWindow, std::u16string number, std::u16string name, std::u16string fax,
                std::u16string groups);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override;
    void OnOK() override;

    std::u16string m_strNumber;
    std::u16string m_strName;
    std::u16string m_strFax;
    std::u16string m_strGroups;
    int m_bModifyMode = 0;

private:
    void OnGroupChanged();
    void OnCheckListHeader(NMHDR* header, LRESULT*);
    void ApplyEntryChanges();
    UINT Caption() const;

    std::u16string m_strOldNumber, m_strOldName, m_strOldFax;
    CFaxContactsDlg* m_pMainWindow;
    CQvEdit m_name, m_fax, m_newGroup;
    ReportList m_groups;
};
