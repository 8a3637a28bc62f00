// The transfer window: in message mode the text over one or two buttons,
// in progress mode the text over a moving bar; both laid out to the text's width.
#include "windows/message_tip.h"

#include <algorithm>
#include <string>

#include "app_resources.h"
#include "device/device_transfer.h"
#include "faxcontacts_resource_ids.h"
#include "help_context.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

constexpr int kMinWidth = 255;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 30;

constexpr int kBarEnd = 100;

void PlaceItem(HWND dialog, int id, int x, int y, int width, int height, bool show) {
    HWND item = GetDlgItem(dialog, id);
    MoveWindow(item, x, y, width, height, TRUE);
    ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void LayOut(HWND dialog, CMsgTipDlg& tip) {
    HWND textBox = GetDlgItem(dialog, IDC_TIP_TEXT);
    SetWindowTextW(textBox, u"");
    int lines = 1;
    std::size_t longest = 0, lineLength = 0;
    for (char16_t c : tip.m_strText) {
        if (c == u'\n') {
            ++lines;
            lineLength = 0;
        } else {
            longest = std::max(longest, ++lineLength);
        }
    }
    SIZE extent{0, 0};
    HDC dc = GetDC(dialog);
    GetTextExtentPoint32W(dc, tip.m_strText.c_str(), static_cast<int>(tip.m_strText.size()), &extent);
    ReleaseDC(dialog, dc);
    int width = tip.m_strText.empty() ? 0 : static_cast<int>(extent.cx * static_cast<LONG>(longest) /
                                                              static_cast<LONG>(tip.m_strText.size()));
    width = std::max(width + 40, kMinWidth);

    RECT frame{};
    GetWindowRect(dialog, &frame);
    if (!tip.m_bMessageMode) {
        HWND bar = GetDlgItem(dialog, IDC_TIP_PROGRESS);
        MoveWindow(textBox, 20, 20, width - 40, 20 * lines, TRUE);
        MoveWindow(bar, 20, 20 * (lines + 1), width - 40, 20, TRUE);
        MoveWindow(GetDlgItem(dialog, IDC_TIP_OK), (width - kButtonWidth) / 2, 20 * (lines + 2), kButtonWidth,
                   kButtonHeight, TRUE);
        ShowWindow(GetDlgItem(dialog, IDC_TIP_CANCEL), SW_HIDE);
        MoveWindow(dialog, frame.left, frame.top, width, 20 * (lines + 2) + 75, TRUE);
        SetWindowTextW(textBox, tip.m_strText.c_str());
        return;
    }
    RECT box{};
    GetWindowRect(textBox, &box);
    int height = (box.bottom - box.top) + 20 * lines;
    ShowWindow(GetDlgItem(dialog, IDC_TIP_PROGRESS), SW_HIDE);
    MoveWindow(textBox, 20, 20, width - 40, height, TRUE);
    int y = height + 30;
    if (tip.m_bWithCancel) {
        PlaceItem(dialog, IDC_TIP_OK, (width - 170) / 3, y, kButtonWidth, kButtonHeight, true);
        PlaceItem(dialog, IDC_TIP_CANCEL, 2 * (width - 170) / 3 + kButtonWidth, y, kButtonWidth, kButtonHeight, true);
    } else {
        PlaceItem(dialog, IDC_TIP_OK, (width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight, true);
        ShowWindow(GetDlgItem(dialog, IDC_TIP_CANCEL), SW_HIDE);
    }
    MoveWindow(dialog, frame.left, frame.top, width, y + 75, TRUE);
    SetWindowTextW(textBox, tip.m_strText.c_str());
}

// The bar starts at 1 and moves a step every 200 ms.
void StartProgress(HWND dialog, CMsgTipDlg& tip) {
    HWND bar = GetDlgItem(dialog, IDC_TIP_PROGRESS);
    tip.m_nPos = 1;
    SendMessageW(bar, PBM_SETRANGE32, 1, kBarEnd);
    SendMessageW(bar, PBM_SETSTEP, 1, 0);
    SendMessageW(bar, PBM_SETPOS, 1, 0);
    SetTimer(dialog, kTipProgressTimer, kTipProgressPeriodMs, nullptr);
}

INT_PTR MsgTipProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tip = reinterpret_cast<CMsgTipDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        tip = reinterpret_cast<CMsgTipDlg*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        tip->m_hWnd = dialog;
        SetWindowTextW(dialog, tip->m_strTitle.c_str());
        if (!tip->m_bMessageMode)
            StartProgress(dialog, *tip);
        LayOut(dialog, *tip);
        if (tip->m_nEarlyText)
            ShowTransferResult(*tip, tip->m_nEarlyText, tip->m_nEarlyCode);
        return TRUE;
    case WM_TIMER:
        if (wParam == kTipProgressTimer) {
            tip->m_nPos = std::min(tip->m_nPos + 1, kBarEnd);
            SendMessageW(GetDlgItem(dialog, IDC_TIP_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(tip->m_nPos), 0);
        } else if (wParam == kTipCloseTimer) {
            KillTimer(dialog, kTipCloseTimer);
            SendMessageW(dialog, WM_CLOSE, 0, 0);
        }
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        // Enter presses the focused or default button even while it is
        // hidden (the wait dialog's OK and Cancel): nobody can press those.
        if ((LOWORD(wParam) == IDC_TIP_OK || LOWORD(wParam) == IDC_TIP_CANCEL) &&
            !IsWindowVisible(GetDlgItem(dialog, LOWORD(wParam))))
            return TRUE;
        switch (LOWORD(wParam)) {
        case IDC_TIP_OK:
            tip->m_nResult = kTipOk;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_TIP_CANCEL:
            tip->m_nResult = kTipCancel;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDCANCEL: // Esc: no button was pressed
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: // Enter does not close the window
            return TRUE;
        }
    case WM_DESTROY:
        KillTimer(dialog, kTipProgressTimer);
        KillTimer(dialog, kTipCloseTimer);
        tip->m_hWnd = nullptr;
        return FALSE;
    case WM_HELP:
        return ShowHelpContext(dialog, kHelpTransferWindow);
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR CMsgTipDlg::DoModal(HWND parent) {
    return DialogBoxParamW(GetFaxResourceModule(), MAKEINTRESOURCEW(IDD_MSG_TIP), parent, MsgTipProc,
                           reinterpret_cast<LPARAM>(this));
}

int ShowMessageTip(UINT textId, UINT captionId, BOOL withCancel) {
    return ShowMessageTipText(LoadFaxString(textId), captionId, withCancel);
}

int ShowMessageTipText(std::u16string text, UINT captionId, BOOL withCancel) {
    CMsgTipDlg tip;
    tip.m_strText = std::move(text);
    tip.m_strTitle = LoadFaxString(captionId);
    tip.m_bWithCancel = withCancel;
    tip.DoModal(GetActiveWindow());
    return tip.m_nResult;
}

void ShowTransferResult(CMsgTipDlg& dialog, UINT textId, int code) {
    dialog.m_strText = LoadFaxString(textId);
    HWND window = dialog.m_hWnd;
    if (!window || !IsWindow(window)) {
        dialog.m_nEarlyText = textId;
        dialog.m_nEarlyCode = code;
        return;
    }
    dialog.m_nEarlyText = 0;
    LayOut(window, dialog);
    HWND bar = GetDlgItem(window, IDC_TIP_PROGRESS);
    if (code == kResultDone) {
        KillTimer(window, kTipProgressTimer);
        dialog.m_nPos = 100;
        SendMessageW(bar, PBM_SETPOS, 100, 0);
        SetTimer(window, kTipCloseTimer, kTipCloseDelayMs, nullptr);
    } else if (code == kResultFailed || code == kResultTimedOut) {
        KillTimer(window, kTipProgressTimer);
        ShowWindow(bar, SW_HIDE);
        ShowWindow(GetDlgItem(window, IDC_TIP_OK), SW_SHOW);
    }
}
