#include <string>

#include "autorun/autorun_dlg.h"
#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/window.h"

namespace {

BOOL FindSplashWindowProc(HWND window, LPARAM param) {
    if (reinterpret_cast<ULONG_PTR>(GetPropW(window, kSplashProperty)) != kSplashMark)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

} // namespace

BOOL AutorunInitInstance(const InstallerStarter& start) {
    HWND running = nullptr;
    EnumWindows(FindSplashWindowProc, reinterpret_cast<LPARAM>(&running));
    if (running) {
        ShowWindow(running, SW_SHOWNORMAL);
        SetForegroundWindow(running);
        return FALSE;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::u16string installer;
    {
        CAutorunDlg splash;
        splash.DoModal();
        installer = splash.InstallerToStart();
    }
    if (!installer.empty() && start)
        start(installer);
    return FALSE;
}

void StartInstallerBesideProgram(const std::u16string& fileName) {
    WCHAR program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string path = program;
    path.erase(path.rfind(u'\\') + 1);
    path += fileName;
    std::u16string commandLine = u"\"" + path + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
