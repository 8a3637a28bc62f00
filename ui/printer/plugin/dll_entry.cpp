// The library's entry points.
#include "model/system_calls.h"
#include "plugin/plugin_state.h"
#include "plugin/printprops_exports.h"

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetPluginModule(module);
        InstallPluginSeams();
    } else if (reason == DLL_PROCESS_DETACH) {
        // No activation context is made without the property sheets.
        FreeGlobalLanguageLibrary();
    }
    return TRUE;
}

// Nothing is counted: the library may go whenever the caller likes.
HRESULT DllCanUnloadNow() { return S_OK; }

BOOL DrvDriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return FALSE; }
