// Modal dialogs: the owner is disabled while the dialog's own loop runs,
// until EndDialog.
#include "windows/dialog_internal.h"

namespace platform::windows {

INT_PTR RunModal(HWND dialog, HWND owner) {
    auto data = DialogOf(dialog);
    if (!data)
        return -1;
    if (!data->ended)
        ShowWindow(dialog, SW_SHOWNORMAL);
    while (!data->ended && IsWindow(dialog)) {
        MSG msg;
        if (!NextMessage(msg, nullptr, 0, 0, true, true, [dialog] { return ModalIdle(dialog); }))
            continue;
        if (msg.message == WM_QUIT) {
            // The quit is for the loop outside; it sees it again.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    INT_PTR result = data->ended ? data->result : -1;
    // The owner takes the activation back before the dialog goes.
    if (owner && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

INT_PTR RunModalFromTemplate(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The owner of a modal dialog is its top-level window, disabled while it runs.
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    bool disabled = owner && IsWindowEnabled(owner);
    if (disabled)
        EnableWindow(owner, FALSE);
    HWND dialog = CreateDialogFromTemplate(t, instance, owner, proc, param, true);
    if (!dialog) {
        DWORD error = GetLastError();
        if (disabled)
            EnableWindow(owner, TRUE);
        SetLastError(error);
        return -1;
    }
    return RunModal(dialog, disabled ? owner : nullptr);
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    DialogTemplate t;
    if (!LoadTemplate(instance, name, t))
        return -1;
    return RunModalFromTemplate(t, instance, owner, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const void* bytes, DWORD size, HWND owner, DLGPROC proc,
                                LPARAM param) {
    DialogTemplate t;
    if (!ParseTemplate(bytes, size, t))
        return -1;
    return RunModalFromTemplate(t, instance, owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto data = DialogOf(dialog);
    if (!data) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    data->ended = true;
    data->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}
