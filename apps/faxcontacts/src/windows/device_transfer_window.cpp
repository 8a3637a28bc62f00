// The main window's side of reading and writing the device's phone book:
// the Read and Write buttons, the wait dialog, the replies, the time-outs.
// The model changes only here, on the window thread.
#include "app_resources.h"
#include "fax_trace.h"
#include "windows/faxcontacts_dialog.h"
#include "faxcontacts_resource_ids.h"
#include "platform/controls.h"

void CFaxContactsDlg::OnReadPhoneBook() {
    // Only OK goes on: Cancel and Esc keep the local book.
    if (m_bPhoneBookRead && ShowMessageTip(IDS_READ_PHONEBOOK_ASK, IDS_CAPTION_READ, TRUE) != kTipOk)
        return;
    StartTransfer(TransferType::Read);
}

void CFaxContactsDlg::OnWritePhoneBook() {
    // Only OK writes: Cancel and Esc leave the device's book untouched.
    if (ShowMessageTip(IDS_WRITE_PHONEBOOK_ASK, IDS_CAPTION_WRITE, TRUE) != kTipOk)
        return;
    StartTransfer(TransferType::Write);
}

void CFaxContactsDlg::OnUsbReadCommand() { m_link->RequestUsbRead(); }

LRESULT CFaxContactsDlg::OnSocketNotify(WPARAM socket, LPARAM) {
    m_link->OnSocketNotify(socket);
    return 0;
}

void CFaxContactsDlg::StartTransfer(TransferType type) {
    EnableItem(IDC_WRITE_PHONEBOOK, false);
    EnableItem(IDC_READ_PHONEBOOK, false);
    EnableItem(IDC_SEND, false);
    const bool read = type == TransferType::Read;
    m_transferType = type;
    m_transfer.Start(type);
    // The bytes of a write are taken from the model here, on its own thread.
    std::vector<DeviceLinkWorker::Part> parts;
    if (read) {
        parts.push_back({u"发送读取电话簿命令", BuildReadRequest()});
    } else {
        // The mark, the speed-dial header and payload; then the group header and payload.
        DeviceWrites writes = BuildWriteRequest(g_arrPhoneInfo, g_arrGroupInfo);
        const auto groupsStart = writes.end() - 2;
        parts.push_back({u"发送写入速拨号命令", DeviceWrites(writes.begin(), groupsStart)});
        parts.push_back({u"发送写入组命令", DeviceWrites(groupsStart, writes.end())});
    }
    m_link->Request(++m_nTransferNumber, std::move(parts));
    SetTimer(m_hWnd, read ? kReadTimeoutTimer : kWriteTimeoutTimer, kTransferTimeoutMs, nullptr);

    CMsgTipDlg wait;
    wait.m_bMessageMode = 0;
    wait.m_strTitle = LoadFaxString(read ? IDS_CAPTION_READ : IDS_CAPTION_WRITE);
    wait.m_strText = LoadFaxString(read ? IDS_READING_WAIT : IDS_WRITING_WAIT);
    m_pWaitDlg = &wait;
    wait.DoModal(m_hWnd);
    m_pWaitDlg = nullptr;
}

void CFaxContactsDlg::FinishTransfer(TransferType type) {
    EnableItem(IDC_READ_PHONEBOOK, true);
    UpdateControlState(kStateWrite);
    UpdateControlState(kStateSend);
    KillTimer(m_hWnd, type == TransferType::Write ? kWriteTimeoutTimer : kReadTimeoutTimer);
}

void CFaxContactsDlg::ShowResult(int textId, int code) {
    if (m_pWaitDlg)
        ShowTransferResult(*m_pWaitDlg, static_cast<UINT>(textId), code);
}

LRESULT CFaxContactsDlg::OnDeviceFrame(WPARAM frame, LPARAM payloadLength) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame);
    FrameOutcome out = m_transfer.OnFrame(std::span(bytes, kMsgHeadSize + static_cast<std::size_t>(payloadLength)));
    for (const std::u16string& line : out.trace)
        FaxTrace(line);
    if (out.modelReplaced) {
        g_arrPhoneInfo.clear();
        for (const Tag_PhoneInfo& entry : out.entries)
            StorePhoneEntry(entry, 0);
        g_arrGroupInfo = std::move(out.groups);
        m_bPhoneBookRead = 1;
        m_bModified = 0;
        FillGroupCombo();
        RefreshPhoneBookList();
        UpdatePhoneBookButtons();
    }
    if (out.writeDone)
        m_bModified = 0;
    if (out.finished) {
        FinishTransfer(m_transferType);
        m_link->CloseLink();
    }
    if (out.textId)
        ShowResult(out.textId, out.resultCode);
    if (out.readMore)
        m_link->RequestUsbRead();
    return 0;
}

LRESULT CFaxContactsDlg::OnLinkFailed(WPARAM request, LPARAM) {
    // A failure of an earlier request is old news.
    if (request != m_nTransferNumber || !m_transfer.Active())
        return 0;
    FrameOutcome out = m_transfer.Abandon(true);
    FinishTransfer(m_transferType);
    m_link->CloseLink();
    ShowResult(out.textId, out.resultCode);
    return 0;
}

void CFaxContactsDlg::OnTransferTimeout(UINT_PTR timer) {
    KillTimer(m_hWnd, timer);
    if (!m_transfer.Active())
        return;
    // The link closes so that a late reply cannot change the book.
    FrameOutcome out = m_transfer.Abandon(false);
    FinishTransfer(m_transferType);
    m_link->CloseLink();
    ShowResult(out.textId, out.resultCode);
}
