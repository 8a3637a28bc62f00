// The transfer window in its message mode: the text over one or two
// buttons, laid out to the text's width; the progress bar stays hidden.
#include "message_tip.h"

#include <algorithm>
#include <string>

#include "app_resources.h"
#include "faxcontacts_resource_ids.h"
#include "help_context.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

namespace {

constexpr int kMinWidth = 255;
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 30;

struct MsgTip {
    std::u16string text;
    std::u16string title;
    BOOL withCancel = FALSE;
    int result = kTipNone;
};

void PlaceItem(HWND dialog, int id, int x, int y, int width, int height, bool show) {
    HWND item = GetDlgItem(dialog, id);
    MoveWindow(item, x, y, width, height, TRUE);
    ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

void LayOut(HWND dialog, const MsgTip& tip) {
    HWND textBox = GetDlgItem(dialog, IDC_TIP_TEXT);
    SetWindowTextW(textBox, u"");
    int lines = 1;
    std::size_t longest = 0, lineLength = 0;
    for (char16_t c : tip.text) {
        if (c == u'\n') {
            ++lines;
            lineLength = 0;
        } else {
            longest = std::max(longest, ++lineLength);
        }
    }
    SIZE extent{0, 0};
    HDC dc = GetDC(dialog);
    GetTextExtentPoint32W(dc, tip.text.c_str(), static_cast<int>(tip.text.size()), &extent);
    ReleaseDC(dialog, dc);
    int width = tip.text.empty() ? 0 : static_cast<int>(extent.cx * static_cast<LONG>(longest) /
                                                         static_cast<LONG>(tip.text.size()));
    width = std::max(width + 40, kMinWidth);

    RECT box{};
    GetWindowRect(textBox, &box);
    int height = (box.bottom - box.top) + 20 * lines;
    ShowWindow(GetDlgItem(dialog, IDC_TIP_PROGRESS), SW_HIDE);
    MoveWindow(textBox, 20, 20, width - 40, height, TRUE);
    int y = height + 30;
    if (tip.withCancel) {
        PlaceItem(dialog, IDC_TIP_OK, (width - 170) / 3, y, kButtonWidth, kButtonHeight, true);
        PlaceItem(dialog, IDC_TIP_CANCEL, 2 * (width - 170) / 3 + kButtonWidth, y, kButtonWidth, kButtonHeight, true);
    } else {
        PlaceItem(dialog, IDC_TIP_OK, (width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight, true);
        ShowWindow(GetDlgItem(dialog, IDC_TIP_CANCEL), SW_HIDE);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    MoveWindow(dialog, frame.left, frame.top, width, y + 75, TRUE);
    SetWindowTextW(textBox, tip.text.c_str());
}

INT_PTR MsgTipProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* tip = reinterpret_cast<MsgTip*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        tip = reinterpret_cast<MsgTip*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        SetWindowTextW(dialog, tip->title.c_str());
        LayOut(dialog, *tip);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TIP_OK:
            tip->result = kTipOk;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDC_TIP_CANCEL:
            tip->result = kTipCancel;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDCANCEL: // Esc: no button was pressed
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: // Enter does not close the window
            return TRUE;
        }
    case WM_HELP:
        return ShowHelpContext(dialog, kHelpTransferWindow);
    default:
        return FALSE;
    }
}

} // namespace

int ShowMessageTip(UINT textId, UINT captionId, BOOL withCancel) {
    MsgTip tip;
    tip.text = LoadFaxString(textId);
    tip.title = LoadFaxString(captionId);
    tip.withCancel = withCancel;
    DialogBoxParamW(GetFaxResourceModule(), MAKEINTRESOURCEW(IDD_MSG_TIP), GetActiveWindow(), MsgTipProc,
                    reinterpret_cast<LPARAM>(&tip));
    return tip.result;
}
