// The modal message window of FaxContacts: a text and a caption from the
// string table, with OK alone or OK and Cancel. The same window, in its
// progress mode, is the wait dialog of a phone-book transfer: a moving bar
// under the text until the transfer's result is shown.
#pragma once

#include <string>

#include "platform/win_types.h"

inline constexpr int kTipNone = 0;   // closed with Esc
inline constexpr int kTipOk = 1;
inline constexpr int kTipCancel = 2;

// Timers of the wait dialog: the bar's step, and the close after a success.
inline constexpr UINT_PTR kTipProgressTimer = 1;
inline constexpr UINT_PTR kTipCloseTimer = 2;
inline constexpr UINT kTipProgressPeriodMs = 200;
inline constexpr UINT kTipCloseDelayMs = 1000;

class CMsgTipDlg {
public:
    std::u16string m_strText;
    std::u16string m_strTitle;
    int m_nPos = 0;
    int m_bMessageMode = 1;
    BOOL m_bWithCancel = FALSE;
    int m_nResult = kTipNone;
    HWND m_hWnd = nullptr;

    // Runs the dialog modally over `parent`.
    INT_PTR DoModal(HWND parent);
    // A result given before the dialog's window exists (a transfer that
    // failed at once): shown as soon as it opens.
    UINT m_nEarlyText = 0;
    int m_nEarlyCode = 0;
};

int ShowMessageTip(UINT textId, UINT captionId, BOOL withCancel);
// The same with a text made by the caller.
int ShowMessageTipText(std::u16string text, UINT captionId, BOOL withCancel);

// Shows a transfer's result text in the wait dialog (codes of
// device_transfer.h): code 18 fills the bar
// and closes the dialog a second later; 19 and 20 hide the bar and show OK,
// which the user presses; other codes change only the text.
void ShowTransferResult(CMsgTipDlg& dialog, UINT textId, int code);
