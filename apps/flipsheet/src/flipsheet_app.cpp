#include "flipsheet/flipsheet_app.h"

#include "flipsheet/flipsheet_state.h"
#include "flipsheet/guide_dialog.h"
#include "flipsheet/language_library.h"
#include "platform/controls.h"

namespace {

constexpr DWORD kWin95Classes = 0xFF;

BOOL FindGuideWindowProc(HWND window, LPARAM param) {
    if (reinterpret_cast<ULONG_PTR>(GetPropW(window, kGuideProperty)) != kGuidePropertyValue)
        return TRUE;
    *reinterpret_cast<HWND*>(param) = window;
    return FALSE;
}

} // namespace

std::u16string ArgumentText(std::u16string_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == u'"') {
        std::size_t close = commandLine.find(u'"', 1);
        at = close == std::u16string_view::npos ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && commandLine[at] != u' ' && commandLine[at] != u'\t')
            ++at;
    }
    while (at < commandLine.size() && (commandLine[at] == u' ' || commandLine[at] == u'\t'))
        ++at;
    return std::u16string(commandLine.substr(at));
}

void RegisterGuideClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, WC_DIALOG, &wc))
        return;
    wc.hInstance = instance;
    wc.lpszClassName = kGuideWindowClass;
    RegisterClassExW(&wc); // already there on a second run in one process
}

HWND FindOpenGuide() {
    HWND found = nullptr;
    EnumWindows(FindGuideWindowProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL RunFlipsheet(HINSTANCE instance, const std::u16string& driverName) {
    if (HWND open = FindOpenGuide()) {
        // The open guide keeps its own language; this start only raises it.
        ShowWindow(open, SW_SHOWNORMAL);
        SetForegroundWindow(open);
        return FALSE;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, kWin95Classes};
    InitCommonControlsEx(&controls);
    RegisterGuideClass(instance);
    Flipsheet().commandLine = driverName;
    std::u16string keyPath = u"SOFTWARE\\" + driverName;
    keyPath.resize(std::min(keyPath.size(), kKeyPathChars - 1));
    std::u16string libraryName;
    int index = SelectLanguageLibrary(keyPath.c_str(), libraryName);
    RunGuideModal(instance, IsRightToLeftLanguage(index));
    return FALSE;
}
