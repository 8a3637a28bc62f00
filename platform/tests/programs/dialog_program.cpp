// A program with a modal dialog and a message box, for the test user that
// drives a program in its own process: the fixture dialog "Classic" from
// C:\Fax\windows_dialogs.dll; ends with 100 plus the length of the name
// typed, or with the dialog's cancel answer.
#include <unistd.h>

#include "../fixtures/windows_dialog_ids.h"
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

} // namespace

int main() {
    ::alarm(60); // never outlives a failed test for long
    HMODULE module = LoadLibraryExW(u"C:\\Fax\\windows_dialogs.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return 1;
    INT_PTR result = DialogBoxParamW(module, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, NameDialog, 0);
    if (MessageBoxW(nullptr, u"Saved", u"Program", MB_OKCANCEL) != IDOK)
        return 2;
    return static_cast<int>(result);
}
