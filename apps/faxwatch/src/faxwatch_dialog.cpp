#include "faxcomn/fax_resource_ids.h"
#include "faxwatch/faxwatch_app.h"
#include "faxwatch/faxwatch_ids.h"
#include "platform/dialogs.h"
#include "platform/icons.h"
#include "platform/libraries.h"

namespace {

void CentreOnScreen(HWND dialog) {
    RECT rect{};
    GetWindowRect(dialog, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL OnInitDialog(HWND dialog, FaxWatchDialog& state) {
    // The program's icon is the big one; the small one tells of the error.
    SendMessageW(dialog, WM_SETICON, 1, reinterpret_cast<LPARAM>(state.m_hIcon));
    SendMessageW(dialog, WM_SETICON, 0, reinterpret_cast<LPARAM>(state.m_hIcon));
    SendMessageW(dialog, WM_SETICON, 0, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_HAND)));
    if (state.m_strTitle.empty()) {
        WCHAR caption[kMessageChars] = {};
        LoadStringW(GetModuleHandleW(nullptr), IDS_FAX_MONITOR_CAPTION, caption, kMessageChars);
        state.m_strTitle = caption;
    }
    SetWindowTextW(dialog, state.m_strTitle.c_str());
    if (state.m_strMessage.empty())
        state.m_strMessage = kMissingMessage;
    SetDlgItemTextW(dialog, IDC_MONITOR_MESSAGE, state.m_strMessage.c_str());
    SetPropW(dialog, kMonitorWindowMark, reinterpret_cast<HANDLE>(1));
    CentreOnScreen(dialog);
    ShowWindow(dialog, SW_SHOW);
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return TRUE;
}

INT_PTR FaxWatchProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return OnInitDialog(dialog, *reinterpret_cast<FaxWatchDialog*>(lParam));
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(
            reinterpret_cast<FaxWatchDialog*>(GetWindowLongPtrW(dialog, DWLP_USER))->m_hIcon);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

} // namespace

INT_PTR RunFaxWatchDialog(HINSTANCE instance, FaxWatchDialog& dialog) {
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_FAXWATCH_DIALOG), nullptr, FaxWatchProc,
                           reinterpret_cast<LPARAM>(&dialog));
}
