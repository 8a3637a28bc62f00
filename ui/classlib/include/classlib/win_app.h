// The application object: one per program or plug-in library, constructed
// as a global. Its module's start runs InitInstance, its end ExitInstance.
// It holds the module's instance handle and the resource module that
// dialogs, strings and pictures are loaded from: the module itself until a
// language library takes over (AfxSetResourceHandle).
#pragma once

#include "platform/window.h"

class CWnd;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // TRUE to run the message loop until WM_QUIT; FALSE to end at once (a
    // dialog-based program does all its work here).
    virtual BOOL InitInstance();
    // The program's exit code: the WM_QUIT code when the loop ran, else 0.
    virtual int ExitInstance();

    HINSTANCE m_hInstance = nullptr;
    HINSTANCE m_hResource = nullptr;
    CWnd* m_pMainWnd = nullptr;
    int m_quitCode = 0;
};

// The module's application object (null when none was constructed).
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The current resource module; null without an application object.
HINSTANCE AfxGetResourceHandle();
// A null handle falls back to the module itself.
void AfxSetResourceHandle(HINSTANCE resource);

// A program's start: binds the application object to `instance`, runs
// InitInstance, the message loop when it returned TRUE, then ExitInstance;
// returns the exit code (-1 without an application object).
int AfxWinMain(HINSTANCE instance);
// A library's load and unload (its DllMain's attach and detach).
BOOL AfxModuleAttach(HINSTANCE instance);
void AfxModuleDetach();

// Makes `resource` the current resource module while it lives, then puts
// the previous one back.
class ResourceHandleSwitch {
public:
    explicit ResourceHandleSwitch(HINSTANCE resource);
    ~ResourceHandleSwitch();
    ResourceHandleSwitch(const ResourceHandleSwitch&) = delete;
    ResourceHandleSwitch& operator=(const ResourceHandleSwitch&) = delete;

private:
    HINSTANCE m_previous;
};
