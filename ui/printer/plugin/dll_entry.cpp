// The library's entry points.
#include "model/system_calls.h"
#include "pages/framework/page_state_table.h"
#include "pages/framework/shared_registry.h"
#include "plugin/plugin_state.h"
#include "plugin/printprops_exports.h"
#include "plugin/sheet_act_ctx.h"

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetPluginModule(module);
        InstallPluginSeams();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Everything process-wide goes, so that the library can be unloaded
        // without a leak and loaded again. The pages' objects first: they
        // release what they hold in the shared registries.
        FreeAllPageStates();
        FreeSharedRegistries();
        FreeSheetActCtx();
        FreeGlobalLanguageLibrary();
    }
    return TRUE;
}

// Nothing is counted: the library may go whenever the caller likes.
HRESULT DllCanUnloadNow() { return S_OK; }

BOOL DrvDriverEvent(DWORD, DWORD, LPBYTE, LPARAM) { return FALSE; }
