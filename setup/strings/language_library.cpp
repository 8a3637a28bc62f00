// Entry point of the installer's language libraries. The installer's frame
// templates name two window classes; loading a language library registers
// both in the library's own module, so its templates can be created.
#include "platform/libraries.h"
#include "platform/win_errors.h"
#include "platform/window.h"

namespace {

bool RegisterFrameClass(HINSTANCE module, LPCWSTR name) {
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof dialogClass;
    if (!GetClassInfoExW(module, u"#32770", &dialogClass))
        return false;
    dialogClass.hInstance = module;
    dialogClass.lpszClassName = name;
    return RegisterClassExW(&dialogClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        RegisterFrameClass(module, u"TALLOW SFP WNDCLASS_INS");
        RegisterFrameClass(module, u"TALLOW SFP WNDCLASS_UNI");
    }
    return TRUE;
}
