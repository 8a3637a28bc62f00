// The address book window (dialog 102): on the left the recipients list of
// the fax, typed in or taken from the phone book; on the right, hidden at
// first, the phone book read from the device, its views, search, editing,
// import and export. Send and Cancel end the job.
#pragma once

#include <memory>
#include <string>

#include "device/device_link_worker.h"
#include "device/device_transfer.h"
#include "windows/fax_dialog.h"
#include "hand_over.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "windows/qv_controls.h"
#include "windows/report_list.h"

// Writes the cover page of this job: by default a hidden cover dialog's
// preview. While none is set the use-cover check box stays disabled.
extern CoverRenderer g_renderCoverFile;

inline constexpr int kMaxRecipients = 99;
inline constexpr UINT_PTR kTopmostTimer = 6;
// A transfer with the device that gets no answer in time ends.
inline constexpr UINT_PTR kWriteTimeoutTimer = 4;
inline constexpr UINT_PTR kReadTimeoutTimer = 5;
inline constexpr UINT kTransferTimeoutMs = kDeviceLinkTimeoutMs;
// A command no control carries: asks the USB reader for the next chunk.
inline constexpr UINT ID_USB_READ = 1063;

// Codes of UpdateControlState: the control whose enabled state they compute.
enum ControlStateCode {
    kStateAddToRecipients = 7,
    kStateAddToPhoneBook = 8,
    kStateDeleteRecipient = 9,
    kStateSend = 10,
    kStatePhoneBookAdd = 13,
    kStatePhoneBookDelete = 14,
    kStatePhoneBookModify = 15,
    kStateManageGroups = 16,
    kStateWrite = 17,
    kStateImport = 18,
    kStateExport = 19,
};

class CFaxContactsDlg : public CFaxDialog {
public:
    explicit CFaxContactsDlg(HWND parent = nullptr);

    static const classlib::MessageMap* ClassMessageMap();
    const classlib::MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

    BOOL OnInitDialog() override;
    // Enter does nothing; only Send ends the window with IDOK.
    void OnOK() override;
    // Esc, the close box and the confirmed Cancel button: the empty
    // information file, then IDCANCEL.
    void OnCancel() override;

    // ---- For the dialogs, the device link and the import ------------------------
    void RefreshPhoneBookList();
    void FillGroupCombo();
    void UpdateControlState(int code);
    // Codes 13 to 19, the phone-book buttons.
    void UpdatePhoneBookButtons();
    // Appends a recipient row; each flag lets its message show once and is
    // cleared when it did.
    void AddRecipient(std::u16string_view name, std::u16string_view fax, int& showDuplicate, int& showFull);
    // The model's group operations, with the group filter kept in step.
    int AddGroup(std::u16string_view name);
    void DeleteGroup(std::u16string_view name);
    // The phone book changed: Write, Add and Import follow.
    void MarkModified();
    ReportList& PhoneList() { return m_phoneList; }
    // ---- The device's phone book (device_transfer_window.cpp) ------------------
    // Greys the buttons, sends the request and runs the wait dialog.
    void StartTransfer(TransferType type);
    void FinishTransfer(TransferType type);
    // The running transfer's wait dialog, or null.
    CMsgTipDlg* WaitDialog() const { return m_pWaitDlg; }
    ReportList& Recipients() { return m_recipients; }

    int m_nViewMode = 0;
    int m_bPhoneBookShown = 1;
    int m_nFullWidth = 0;
    int m_nFullHeight = 0;
    int m_nNarrowWidth = 0;
    std::u16string m_strSearch;
    int m_bSearching = 0;
    int m_bUseCover = 0;
    int m_bPhoneBookRead = 0;
    int m_bModified = 0;
    int m_nTopmostTicks = 0;

protected:
    int HelpContextFor(int controlId) const override;

private:
    void BindControls();
    void TogglePhoneBookPanel();
    LRESULT OnTimer(WPARAM id, LPARAM);

    // The device's phone book
    void OnReadPhoneBook();
    void OnWritePhoneBook();
    void OnUsbReadCommand();
    LRESULT OnDeviceFrame(WPARAM frame, LPARAM payloadLength);
    LRESULT OnLinkFailed(WPARAM request, LPARAM);
    LRESULT OnSocketNotify(WPARAM socket, LPARAM);
    void OnTransferTimeout(UINT_PTR timer);
    void ShowResult(int textId, int code);

    // Recipients
    void OnAddToRecipients();
    void OnFromPhoneBook();
    void OnDeleteRecipients();
    void OnRemoveRecipients();
    void DeleteSelectedRecipients();
    void OnRecipientsChanged(NMHDR*, LRESULT*);
    void OnBoxChanged(UINT id);

    // Phone-book views, search and sorting
    void FillPhoneBookList();
    void FillListByGroup(const std::u16string& comboText);
    void AppendGroupRows(const std::u16string& groupName);
    void AppendUngroupedRows();
    bool PassesSearch(const Tag_PhoneInfo& entry) const;
    void OnViewByGroup();
    void OnViewByItem();
    void OnGroupFilterChanged();
    void OnFind();
    void OnColumnClick(NMHDR* header, LRESULT*);
    void OnPhoneListChanged(NMHDR*, LRESULT*);

    // Phone-book editing
    void OnPhoneBookAdd();
    void OnPhoneBookDelete();
    void OnPhoneBookModify();
    void OnPhoneListDoubleClick(NMHDR*, LRESULT*);
    void OnPhoneListRightClick(NMHDR*, LRESULT*);
    void OnChangeGroups();
    void OnManageGroups();
    void OnAddToPhoneBook();

    // Import and export
    void OnImport();
    void OnExport();

    // The job
    void OnSend();
    void OnCancelSend();
    void OnUseCover();
    void OnCoverSettings();
    void OnHelpButton();
    LRESULT OnDestroy(WPARAM, LPARAM);

    CQvEdit m_name, m_faxNumber, m_search;
    CQvButton m_fromRecipients, m_toRecipients, m_read, m_write;
    ReportList m_recipients, m_phoneList;
    std::unique_ptr<DeviceLinkWorker> m_link;
    PhoneBookTransfer m_transfer;
    TransferType m_transferType = TransferType::Read;
    std::uint64_t m_nTransferNumber = 0;
    CMsgTipDlg* m_pWaitDlg = nullptr;
};

// Sorts a list's rows by a column, ascending, equal keys in their order;
// `numericFirstColumn`: column 0 holds numbers (text that is none counts 0).
void SortListRows(ReportList& list, int column, bool numericFirstColumn);
