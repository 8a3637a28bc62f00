#include "setup_wizard/main_manage.h"

#include "platform/dialogs.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "setup_engine/lang_string.h"
#include "setup_ids.h"
#include "setup_wizard/installer_startup.h"
#include "setup_wizard/setup_command_line.h"

CDlg_MainManage::CDlg_MainManage(const std::u16string& language) : language_(language) {}

INT_PTR CDlg_MainManage::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDlg_MainManage*>(lParam);
        self->hwnd_ = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CDlg_MainManage::DoModal() {
    HMODULE resources = LangResourceModule() ? LangResourceModule() : GetModuleHandleW(nullptr);
    const INT_PTR result = DialogBoxParamW(resources, MAKEINTRESOURCEW(IDD_MAIN_MANAGE), nullptr, DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    hwnd_ = nullptr;
    return result;
}

int CDlg_MainManage::RestartWithLanguage(const WCHAR* languageName) {
    if (!languageName || !*languageName || (state_ != WIZ_USBONLY && state_ != WIZ_MAIN))
        return 0;
    if (!IsAcceptableLanguageArg(languageName))
        return 0;
    WCHAR program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string commandLine = BuildRestartCommandLine(program, languageName);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // The successor must find the mutex free even when this process is slow
    // to tear down; a start that fails takes it back and keeps the wizard.
    ReleaseInstallerMutex();
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        TakeBackInstallerMutex();
        return 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (hwnd_)
        EndDialog(hwnd_, IDOK);
    return 1;
}
