// The library's entry point: the plug-in's own module for its texts, the
// trace log, and the contexts of sheets still open when it is unloaded.
#include "faxcomn/fax_log.h"
#include "faxprops_exports.h"
#include "plugin_instance.h"
#include "ui_app.h"

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetFaxPropsInstance(module);
        InitFaxLog(u"FaxProps");
    } else if (reason == DLL_PROCESS_DETACH) {
        FreeAllUIApps();
        UninitFaxLog();
        SetFaxPropsInstance(nullptr);
    }
    return TRUE;
}
