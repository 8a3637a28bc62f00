#include "windows/faxcontacts_dialog.h"

#include "app_resources.h"
#include "cover/cover_defaults.h"
#include "cover/cover_dialog.h"
#include "faxcontacts_globals.h"
#include "faxcontacts_resource_ids.h"
#include "fax_trace.h"
#include "help_context.h"
#include "language.h"
#include "windows/message_tip.h"
#include "phone_book/phone_book.h"
#include "platform/controls.h"
#include "platform/processes.h"
#include "platform/text.h"

CoverRenderer g_renderCoverFile = RenderCoverWithDialog;

namespace {

constexpr int kNameLimit = 32;
constexpr int kFaxNumberLimit = 32;
constexpr UINT kTopmostPeriodMs = 1000;
constexpr int kTopmostTicks = 5;

std::u16string_view WithoutLeadingBlanks(std::u16string_view text) {
    std::size_t first = text.find_first_not_of(u" \t");
    return first == std::u16string_view::npos ? std::u16string_view() : text.substr(first);
}

std::u16string_view WithoutBlanks(std::u16string_view text) {
    text = WithoutLeadingBlanks(text);
    std::size_t last = text.find_last_not_of(u" \t");
    return last == std::u16string_view::npos ? std::u16string_view() : text.substr(0, last + 1);
}

} // namespace

CFaxContactsDlg::CFaxContactsDlg(HWND parent) : CFaxDialog(IDD_FAXCONTACTS_DIALOG, parent, kHelpMainWindow) {}

const classlib::MessageMap* CFaxContactsDlg::ClassMessageMap() {
    using T = CFaxContactsDlg;
    static const classlib::MessageMapEntry entries[] = {
        classlib::Command(BN_CLICKED, IDC_PHONEBOOK_ADD, &T::OnPhoneBookAdd),
        classlib::Command(BN_CLICKED, IDC_PHONEBOOK_DELETE, &T::OnPhoneBookDelete),
        classlib::Command(BN_CLICKED, IDC_PHONEBOOK_MODIFY, &T::OnPhoneBookModify),
        classlib::Notify(NM_DBLCLK, IDC_PHONEBOOK_LIST, &T::OnPhoneListDoubleClick),
        classlib::Notify(NM_RCLICK, IDC_PHONEBOOK_LIST, &T::OnPhoneListRightClick),
        classlib::Notify(LVN_ITEMCHANGED, IDC_PHONEBOOK_LIST, &T::OnPhoneListChanged),
        classlib::Notify(LVN_COLUMNCLICK, IDC_PHONEBOOK_LIST, &T::OnColumnClick),
        classlib::Notify(LVN_COLUMNCLICK, IDC_RECIPIENTS_LIST, &T::OnColumnClick),
        classlib::Notify(LVN_ITEMCHANGED, IDC_RECIPIENTS_LIST, &T::OnRecipientsChanged),
        classlib::Command(BN_CLICKED, IDC_VIEW_BY_GROUP, &T::OnViewByGroup),
        classlib::Command(BN_CLICKED, IDC_VIEW_BY_ITEM, &T::OnViewByItem),
        classlib::Command(CBN_SELCHANGE, IDC_GROUP_FILTER, &T::OnGroupFilterChanged),
        classlib::Command(BN_CLICKED, IDC_TOGGLE_PHONEBOOK, &T::TogglePhoneBookPanel),
        classlib::Command(BN_CLICKED, IDC_MANAGE_GROUPS, &T::OnManageGroups),
        classlib::Command(BN_CLICKED, ID_CHANGE_GROUPS, &T::OnChangeGroups),
        classlib::Command(BN_CLICKED, IDC_DELETE_RECIPIENT, &T::OnDeleteRecipients),
        classlib::Command(BN_CLICKED, IDC_FROM_RECIPIENTS, &T::OnRemoveRecipients),
        classlib::Command(BN_CLICKED, IDC_TO_RECIPIENTS, &T::OnFromPhoneBook),
        classlib::Command(BN_CLICKED, IDC_ADD_TO_RECIPIENTS, &T::OnAddToRecipients),
        classlib::Command(BN_CLICKED, IDC_ADD_TO_PHONEBOOK, &T::OnAddToPhoneBook),
        classlib::CommandRange(EN_CHANGE, IDC_NAME_BOX, IDC_FAX_NUMBER_BOX, &T::OnBoxChanged),
        classlib::Command(BN_CLICKED, IDC_FIND, &T::OnFind),
        classlib::Command(BN_CLICKED, IDC_USE_COVER, &T::OnUseCover),
        classlib::Command(BN_CLICKED, IDC_COVER_SETTINGS, &T::OnCoverSettings),
        classlib::Command(BN_CLICKED, IDC_IMPORT, &T::OnImport),
        classlib::Command(BN_CLICKED, IDC_EXPORT, &T::OnExport),
        classlib::Command(BN_CLICKED, ID_EXPORT_PHONEBOOK, &T::OnExport),
        classlib::Command(BN_CLICKED, IDC_SEND, &T::OnSend),
        classlib::Command(BN_CLICKED, IDC_CANCEL_SEND, &T::OnCancelSend),
        classlib::Command(BN_CLICKED, IDC_HELP_BUTTON, &T::OnHelpButton),
        classlib::Command(BN_CLICKED, IDC_READ_PHONEBOOK, &T::OnReadPhoneBook),
        classlib::Command(BN_CLICKED, IDC_WRITE_PHONEBOOK, &T::OnWritePhoneBook),
        classlib::Command(BN_CLICKED, ID_USB_READ, &T::OnUsbReadCommand),
        classlib::Message(WM_PHONEBOOK_FRAME, &T::OnDeviceFrame),
        classlib::Message(WM_PHONEBOOK_LINK_FAILED, &T::OnLinkFailed),
        classlib::Message(WM_PHONEBOOK_SOCKET, &T::OnSocketNotify),
        classlib::Message(WM_TIMER, &T::OnTimer),
        classlib::Message(WM_DESTROY, &T::OnDestroy),
    };
    static const classlib::MessageMap map{CFaxDialog::ClassMessageMap(), entries};
    return &map;
}

BOOL CFaxContactsDlg::OnInitDialog() {
    InitFaxFolder(m_hWnd);
    ResetCoverSettings();
    const bool damagedCoverDefaults = LoadCoverDefaults();
    m_link = std::make_unique<DeviceLinkWorker>(m_hWnd);
    g_strHelpFile = GetHelpFileForLanguage();

    m_recipients.Attach(GetDlgItem(IDC_RECIPIENTS_LIST));
    m_recipients.AddColumn(LoadFaxString(IDS_COLUMN_NAME), 100);
    m_recipients.AddColumn(LoadFaxString(IDS_COLUMN_FAX), 180);
    m_recipients.SetStyle(false);
    m_phoneList.Attach(GetDlgItem(IDC_PHONEBOOK_LIST));
    m_phoneList.AddColumn(LoadFaxString(IDS_COLUMN_SPEED_DIAL), 80);
    m_phoneList.AddColumn(LoadFaxString(IDS_COLUMN_NAME), 100);
    m_phoneList.AddColumn(LoadFaxString(IDS_COLUMN_FAX), 100);
    m_phoneList.AddColumn(LoadFaxString(IDS_COLUMN_GROUP), 500);
    m_phoneList.SetStyle(false);
    FillPhoneBookList();

    CheckRadioButton(m_hWnd, IDC_VIEW_BY_GROUP, IDC_VIEW_BY_ITEM, IDC_VIEW_BY_ITEM);
    EnableItem(IDC_GROUP_FILTER, false);
    m_nViewMode = 0;

    for (int code : {kStateAddToRecipients, kStateAddToPhoneBook, kStateDeleteRecipient, kStateSend})
        UpdateControlState(code);
    UpdatePhoneBookButtons();
    BindControls();
    EnableItem(IDC_USE_COVER, static_cast<bool>(g_renderCoverFile));
    TogglePhoneBookPanel();

    ShowWindow(m_hWnd, SW_SHOW);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(m_hWnd);
    SetFocus(GetDlgItem(IDC_FAX_NUMBER_BOX));
    SetTimer(m_hWnd, kTopmostTimer, kTopmostPeriodMs, nullptr);
    if (damagedCoverDefaults)
        TellOfDamagedCoverDefaults(); // over the window, now up
    return TRUE;
}

void CFaxContactsDlg::BindControls() {
    BindEdit(m_name, IDC_NAME_BOX, kNameFilter, kNameLimit, IDS_TIP_NAME);
    BindEdit(m_faxNumber, IDC_FAX_NUMBER_BOX, kNumberFilter, kFaxNumberLimit, IDS_TIP_FAX_NUMBER);
    BindEdit(m_search, IDC_SEARCH_BOX, kSearchFilter, 0, IDS_TIP_SEARCH);
    BindButton(m_fromRecipients, IDC_FROM_RECIPIENTS, IDS_TIP_FROM_RECIPIENTS);
    BindButton(m_toRecipients, IDC_TO_RECIPIENTS, IDS_TIP_TO_RECIPIENTS);
    BindButton(m_read, IDC_READ_PHONEBOOK, IDS_TIP_READ);
    BindButton(m_write, IDC_WRITE_PHONEBOOK, IDS_TIP_WRITE);
}

int CFaxContactsDlg::HelpContextFor(int controlId) const { return HelpContextForControl(controlId, kHelpMainWindow); }

void CFaxContactsDlg::OnOK() {}

void CFaxContactsDlg::OnCancel() {
    FaxTrace(u"OnCancel：2");
    WriteNullFileToUI();
    EndDialog(IDCANCEL);
}

void CFaxContactsDlg::UpdateControlState(int code) {
    bool read = m_bPhoneBookRead != 0;
    bool roomInBook = g_arrPhoneInfo.size() < static_cast<std::size_t>(kMaxSpeedDials);
    bool faxTyped = !ItemText(IDC_FAX_NUMBER_BOX).empty();
    switch (code) {
    case kStateAddToRecipients: EnableItem(IDC_ADD_TO_RECIPIENTS, faxTyped); break;
    case kStateAddToPhoneBook:
        EnableItem(IDC_ADD_TO_PHONEBOOK, faxTyped && !WithoutLeadingBlanks(ItemText(IDC_NAME_BOX)).empty());
        break;
    case kStateDeleteRecipient: EnableItem(IDC_DELETE_RECIPIENT, m_recipients.SelectedCount() > 0); break;
    case kStateSend: EnableItem(IDC_SEND, m_recipients.Count() > 0 || faxTyped); break;
    case kStatePhoneBookAdd: EnableItem(IDC_PHONEBOOK_ADD, read && roomInBook); break;
    case kStatePhoneBookDelete: EnableItem(IDC_PHONEBOOK_DELETE, read && m_phoneList.SelectedCount() > 0); break;
    case kStatePhoneBookModify: EnableItem(IDC_PHONEBOOK_MODIFY, read && m_phoneList.SelectedCount() > 0); break;
    case kStateManageGroups: EnableItem(IDC_MANAGE_GROUPS, read); break;
    case kStateWrite: EnableItem(IDC_WRITE_PHONEBOOK, read && m_bModified); break;
    case kStateImport: EnableItem(IDC_IMPORT, read && roomInBook); break;
    case kStateExport: EnableItem(IDC_EXPORT, read); break;
    default: break;
    }
}

void CFaxContactsDlg::UpdatePhoneBookButtons() {
    for (int code = kStatePhoneBookAdd; code <= kStateExport; ++code)
        UpdateControlState(code);
}

void CFaxContactsDlg::MarkModified() {
    m_bModified = 1;
    for (int code : {kStateWrite, kStatePhoneBookAdd, kStateImport})
        UpdateControlState(code);
}

int CFaxContactsDlg::AddGroup(std::u16string_view name) { return ::AddGroup(name, GetDlgItem(IDC_GROUP_FILTER)); }

void CFaxContactsDlg::DeleteGroup(std::u16string_view name) { ::DeleteGroup(name, GetDlgItem(IDC_GROUP_FILTER)); }

// ---- Phone-book half and the topmost timer -----------------------------------------

void CFaxContactsDlg::TogglePhoneBookPanel() {
    m_bPhoneBookShown = !m_bPhoneBookShown;
    if (m_nFullWidth == 0) {
        RECT window{}, frame{};
        GetWindowRect(m_hWnd, &window);
        m_nFullWidth = window.right - window.left;
        m_nFullHeight = window.bottom - window.top;
        GetWindowRect(GetDlgItem(IDC_FAX_TO_FRAME), &frame);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
        m_nNarrowWidth = frame.right + 2 * frame.left;
    }
    bool shown = m_bPhoneBookShown != 0;
    SetDlgItemTextW(m_hWnd, IDC_TOGGLE_PHONEBOOK, LoadFaxString(shown ? IDS_HIDE_PHONEBOOK : IDS_SHOW_PHONEBOOK).c_str());
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, shown ? m_nFullWidth : m_nNarrowWidth, m_nFullHeight, SWP_NOMOVE);
    ShowItem(IDC_TO_RECIPIENTS, shown);
    ShowItem(IDC_FROM_RECIPIENTS, shown);
}

LRESULT CFaxContactsDlg::OnTimer(WPARAM id, LPARAM) {
    if (id == kWriteTimeoutTimer || id == kReadTimeoutTimer)
        OnTransferTimeout(id);
    if (id != kTopmostTimer)
        return 0;
    if (++m_nTopmostTicks > kTopmostTicks)
        KillTimer(m_hWnd, kTopmostTimer);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return 0;
}

// ---- Recipients -------------------------------------------------------------------

void CFaxContactsDlg::AddRecipient(std::u16string_view name, std::u16string_view fax, int& showDuplicate,
                                   int& showFull) {
    for (int row = 0, n = m_recipients.Count(); row < n; ++row) {
        if (m_recipients.Text(row, 0) == name && m_recipients.Text(row, 1) == fax) {
            if (showDuplicate)
                ShowMessageTip(IDS_FAX_EXISTS, IDS_TIP_TO_RECIPIENTS, FALSE);
            showDuplicate = 0;
            return;
        }
    }
    if (m_recipients.Count() < kMaxRecipients) {
        m_recipients.EnsureVisible(m_recipients.AppendRow({std::u16string(name), std::u16string(fax)}));
        UpdateControlState(kStateSend);
        return;
    }
    if (showFull)
        ShowMessageTip(IDS_RECIPIENTS_FULL, IDS_TIP_TO_RECIPIENTS, FALSE);
    showFull = 0;
}

void CFaxContactsDlg::OnAddToRecipients() {
    int showDuplicate = 1, showFull = 1;
    AddRecipient(WithoutBlanks(ItemText(IDC_NAME_BOX)), WithoutBlanks(ItemText(IDC_FAX_NUMBER_BOX)), showDuplicate,
                 showFull);
}

void CFaxContactsDlg::OnFromPhoneBook() {
    std::vector<int> rows = m_phoneList.SelectedRows();
    if (rows.empty()) {
        ShowMessageTip(IDS_SELECT_PHONEBOOK_FIRST, IDS_TIP_TO_RECIPIENTS, FALSE);
        return;
    }
    int showDuplicate = 1, showFull = 1;
    for (int row : rows)
        AddRecipient(m_phoneList.Text(row, 1), m_phoneList.Text(row, 2), showDuplicate, showFull);
}

void CFaxContactsDlg::DeleteSelectedRecipients() {
    // Only the OK button deletes: Esc keeps the rows as Cancel does.
    if (ShowMessageTip(IDS_DELETE_NUMBERS_ASK, IDS_CAPTION_DELETE_RECIPIENT, TRUE) == kTipOk) {
        for (int row = m_recipients.NextSelected(); row >= 0; row = m_recipients.NextSelected())
            m_recipients.DeleteRow(row);
    }
    UpdateControlState(kStateSend);
    UpdateControlState(kStateDeleteRecipient);
}

void CFaxContactsDlg::OnDeleteRecipients() {
    if (m_recipients.SelectedCount() > 0)
        DeleteSelectedRecipients();
    UpdateControlState(kStateSend);
}

void CFaxContactsDlg::OnRemoveRecipients() {
    if (m_recipients.SelectedCount() > 0)
        DeleteSelectedRecipients();
    else
        ShowMessageTip(IDS_SELECT_RECIPIENTS_FIRST, IDS_CAPTION_DELETE_RECIPIENT, FALSE);
}

void CFaxContactsDlg::OnRecipientsChanged(NMHDR*, LRESULT*) { UpdateControlState(kStateDeleteRecipient); }

void CFaxContactsDlg::OnBoxChanged(UINT id) {
    UpdateControlState(kStateAddToRecipients);
    UpdateControlState(kStateAddToPhoneBook);
    if (id == IDC_FAX_NUMBER_BOX)
        UpdateControlState(kStateSend);
}

// ---- The job ----------------------------------------------------------------------

void CFaxContactsDlg::OnSend() {
    FaxTrace(u"发送传真", kTraceEnter);
    HandOverChoice choice;
    for (int row = 0, n = m_recipients.Count(); row < n; ++row)
        choice.recipientNumbers.push_back(m_recipients.Text(row, 1));
    choice.numberBoxText = ItemText(IDC_FAX_NUMBER_BOX);
    choice.useCover = IsDlgButtonChecked(m_hWnd, IDC_USE_COVER) == BST_CHECKED;
    WriteInfoFileToUI(m_hWnd, choice, g_renderCoverFile);
    FaxTrace(u"发送传真", kTraceLeave);
}

void CFaxContactsDlg::OnCancelSend() {
    if (ShowMessageTip(IDS_CANCEL_SEND_ASK, IDS_CAPTION_CANCEL, TRUE) == kTipOk)
        SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CFaxContactsDlg::OnUseCover() {
    m_bUseCover = IsDlgButtonChecked(m_hWnd, IDC_USE_COVER) == BST_CHECKED ? 1 : 0;
    EnableItem(IDC_COVER_SETTINGS, m_bUseCover != 0);
}

void CFaxContactsDlg::OnCoverSettings() {
    CCoverSetDlg dialog(m_hWnd);
    dialog.DoModal();
}

void CFaxContactsDlg::OnHelpButton() {
    ShellExecuteW(m_hWnd, u"open", g_strHelpFile.c_str(), nullptr, nullptr, SW_SHOW);
}

LRESULT CFaxContactsDlg::OnDestroy(WPARAM, LPARAM) {
    KillTimer(m_hWnd, kTopmostTimer);
    if (m_link)
        m_link->Stop();
    SaveCoverDefaults(); // after the link's threads were told to stop
    for (CQvButton* control : std::initializer_list<CQvButton*>{&m_name, &m_faxNumber, &m_search, &m_fromRecipients,
                                                                &m_toRecipients, &m_read, &m_write})
        if (HWND tip = control->GetTipWindow())
            DestroyWindow(tip);
    Default();
    return 0;
}
