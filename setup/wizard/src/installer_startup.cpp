#include "setup_wizard/installer_startup.h"

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/debug_log.h"
#include "platform/handles.h"
#include "platform/libraries.h"
#include "platform/processes.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/win_errors.h"
#include "platform/window.h"
#include "setup_engine/build_variant.h"
#include "setup_wizard/main_manage.h"
#include "setup_wizard/setup_command_line.h"
#include "setup_wizard/unistall_main_manage.h"

namespace {

HANDLE g_mutex = nullptr;

bool SplitCommandLine(std::vector<std::u16string>& args) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return false;
    for (int i = 0; i < count; ++i)
        args.emplace_back(argv[i]);
    LocalFree(reinterpret_cast<HLOCAL>(argv));
    return true;
}

std::u16string ProgramPath() {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

bool PassesLocationCheck() {
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return IsInUninstallerLocation(ProgramPath(), system);
}

// Another installer holds the mutex: bring its frame forward, if it is an
// install frame.
void RaiseRunningInstaller() {
    HWND frame = FindWindowW(kInstallFrameClass, nullptr);
    if (!frame)
        return;
    HWND popup = GetLastActivePopup(frame);
    if (IsIconic(frame))
        ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(popup);
}

} // namespace

void RegisterInstallFrameClass() {
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof dialogClass;
    HINSTANCE self = GetModuleHandleW(nullptr);
    if (!GetClassInfoExW(self, u"#32770", &dialogClass))
        return;
    dialogClass.hInstance = self;
    dialogClass.lpszClassName = kInstallFrameClass;
    RegisterClassExW(&dialogClass);
}

HANDLE InstallerMutex() { return g_mutex; }

void ReleaseInstallerMutex() {
    if (!g_mutex)
        return;
    ReleaseMutex(g_mutex);
    CloseHandle(g_mutex);
    g_mutex = nullptr;
}

void TakeBackInstallerMutex() {
    if (!g_mutex)
        g_mutex = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
}

BOOL InstallerInitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    std::vector<std::u16string> args;
    if (!SplitCommandLine(args)) {
        OutputDebugStringW(u"CommandLineToArgvW error");
        return FALSE;
    }
    OutputDebugStringW(GetCommandLineW());
    SetupCommandLine command = ParseSetupCommandLine(args);
    if (IsUninstallOnlyBuild())
        command.mode = SetupMode::Uninstall;
    if (command.waitBeforeStart)
        Sleep(200);

    if (command.mode == SetupMode::Uninstall && !PassesLocationCheck())
        return FALSE;

    g_mutex = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
    if (g_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        RaiseRunningInstaller();
        CloseHandle(g_mutex);
        g_mutex = nullptr;
        return FALSE;
    }

    RegisterInstallFrameClass();
    if (command.mode == SetupMode::Install) {
        CDlg_MainManage frame(nullptr, command.language);
        frame.DoModal();
    } else {
        CDlg_UnistallMainManage frame;
        frame.DoModal();
    }
    ReleaseInstallerMutex();
    return FALSE;
}
