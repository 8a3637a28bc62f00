#include "setup_wizard/unistall_main_manage.h"

#include "platform/dialogs.h"
#include "platform/libraries.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_ids.h"

namespace {

INT_PTR FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

} // namespace

INT_PTR CDlg_UnistallMainManage::DoModal() {
    // The frame's template names the class the language library registers.
    HMODULE resources = LangResourceModule() ? LangResourceModule() : GetModuleHandleW(nullptr);
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(IDD_UNINSTALL_MAIN_MANAGE), nullptr, FrameProc, 0);
}
