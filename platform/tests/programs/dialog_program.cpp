// A program with a modal dialog and a message box, for the test user that
// drives a program in its own process: the fixture dialog "Classic" from
// C:\Fax\windows_dialogs.dll; ends with 100 plus the length of the name
// typed, or with the dialog's cancel answer.
// With the argument "rows", the fixture dialog "Rows" instead: a list of two
// rows with check boxes, row 0 ticked. An activated cell writes "activated
// <row> <column>" into the edit; OK ends with 100 plus 1 for a ticked row 0
// and 2 for a ticked row 1.
// With the argument "modeless", "Classic" as the program's main window in
// its own message loop; OK ends it with 100 plus the length of the name.
#include <unistd.h>

#include <string>
#include <string_view>

#include "../fixtures/windows_dialog_ids.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/libraries.h"

namespace {

INT_PTR NameDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 100 + GetWindowTextLengthW(GetDlgItem(dialog, IDC_NAME)));
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

bool Ticked(HWND list, int row) {
    const auto state = static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

void AddRow(HWND list, int row, const char16_t* name, const char16_t* address) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(name);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(address);
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

INT_PTR RowsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND list = GetDlgItem(dialog, IDC_ROWS);
    if (message == WM_INITDIALOG) {
        for (int c = 0; c < 2; ++c) {
            LVCOLUMNW column{};
            column.mask = LVCF_WIDTH;
            column.cx = 120;
            SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
        }
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_CHECKBOXES | LVS_EX_ONECLICKACTIVATE);
        AddRow(list, 0, u"Office", u"10.0.0.5");
        AddRow(list, 1, u"Lab", u"10.0.0.6");
        LVITEMW tick{};
        tick.stateMask = LVIS_STATEIMAGEMASK;
        tick.state = INDEXTOSTATEIMAGEMASK(2);
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&tick));
        return TRUE;
    }
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == LVN_ITEMACTIVATE) {
        const auto* activation = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        const std::u16string text = u"activated " + std::u16string(1, static_cast<char16_t>(u'0' + activation->iItem)) +
                                    u" " + std::u16string(1, static_cast<char16_t>(u'0' + activation->iSubItem));
        SetDlgItemTextW(dialog, IDC_NAME, text.c_str());
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        EndDialog(dialog, 100 + (Ticked(list, 0) ? 1 : 0) + (Ticked(list, 1) ? 2 : 0));
        return TRUE;
    }
    return FALSE;
}

int modelessResult = 0;

INT_PTR ModelessDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        modelessResult = 100 + GetWindowTextLengthW(GetDlgItem(dialog, IDC_NAME));
        DestroyWindow(dialog);
        return TRUE;
    }
    return FALSE;
}

int RunModeless(HMODULE module) {
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, ModelessDialog, 0);
    if (!dialog)
        return 1;
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    MSG msg;
    while (IsWindow(dialog) && GetMessageW(&msg, nullptr, 0, 0) > 0)
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    return modelessResult;
}

} // namespace

int main(int argc, char** argv) {
    ::alarm(60); // never outlives a failed test for long
    HMODULE module = LoadLibraryExW(u"C:\\Fax\\windows_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    if (argc > 1 && std::string_view(argv[1]) == "modeless")
        return RunModeless(module);
    if (argc > 1 && std::string_view(argv[1]) == "rows")
        return static_cast<int>(DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_ROWS), nullptr, RowsDialog, 0));
    INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, NameDialog, 0);
    if (MessageBoxW(nullptr, u"Saved", u"Program", MB_OKCANCEL) != IDOK)
        return 2;
    return static_cast<int>(result);
}
