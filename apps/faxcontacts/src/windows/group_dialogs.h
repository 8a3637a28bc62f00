// The group dialogs: the group manager (dialog 130), the dialog that creates
// or renames one group and chooses its members (dialog 131), and the one
// that sets the groups of the entries selected in the main window (132).
#pragma once

#include <string>

#include "windows/fax_dialog.h"
#include "windows/qv_controls.h"
#include "windows/report_list.h"

class CFaxContactsDlg;

class CGroupSetDlg : public CFaxDialog {
public:
    explicit CGroupSetDlg(CFaxContactsDlg* mainWindow);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;

private:
    void FillGroupList();
    void UpdateGroupButtons();
    void AfterChange();
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnDoubleClick(NMHDR*, LRESULT*);
    void OnItemChanged(NMHDR*, LRESULT*);

    CFaxContactsDlg* m_pMainWindow;
    ReportList m_list;
};

class CGroupNameSetDlg : public CFaxDialog {
public:
    // Add mode with an empty name; rename mode with the group's name.
    CGroupNameSetDlg(CFaxContactsDlg* mainWindow, bool renameMode, std::u16string groupName = {});

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_bRenameMode;
    std::u16string m_strGroupName;
    std::u16string m_strOldName;

private:
    void OnHeaderClick(NMHDR* header, LRESULT*);
    void ApplyGroupMembers();
    UINT Caption() const;

    CFaxContactsDlg* m_pMainWindow;
    CQvEdit m_name;
    ReportList m_list;
};

class CModifyGroupDlg : public CFaxDialog {
public:
    CModifyGroupDlg(HWND parent, ReportList& phoneList);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnHeaderClick(NMHDR* header, LRESULT*);

    ReportList& m_phoneList;
    ReportList m_list;
};
