// The library's entry point and its application object: the plug-in's own
// module for its texts and dialogs, the trace log, and the contexts of
// sheets still open when it is unloaded.
#include "classlib/win_app.h"
#include "faxcomn/fax_log.h"
#include "faxprops_exports.h"
#include "plugin_instance.h"
#include "prop_sheet.h"
#include "ui_app.h"

namespace {

class CFaxPropsApp : public CWinApp {
public:
    BOOL InitInstance() override {
        CWinApp::InitInstance();
        InitFaxLog(u"FaxProps"); // a log already started stays as it is
        return TRUE;
    }

    int ExitInstance() override {
        FreeAllUIApps();
        UninitFaxLog();
        return CWinApp::ExitInstance();
    }
};

CFaxPropsApp theApp;

} // namespace

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        SetFaxPropsInstance(module);
        return AfxModuleAttach(module);
    }
    if (reason == DLL_PROCESS_DETACH) {
        AfxModuleDetach();
        // The help map lives as long as the library is loaded.
        ClearHelpIdsMap();
        SetFaxPropsInstance(nullptr);
    }
    return TRUE;
}
