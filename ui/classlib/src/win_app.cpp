/*
 * Keeps one application object per module and the module handles it uses. AfxWinMain runs a
 * program: it binds the instance, calls InitInstance, pumps messages until WM_QUIT and ends with
 * ExitInstance. AfxModuleAttach and AfxModuleDetach do the same start and end for a library,
 * without a loop. Resource lookups use m_hResource, which defaults to the module's own handle and
 * can be switched for a scope with ResourceHandleSwitch.
 */
#include "classlib/win_app.h"

namespace {

// One application object per module: the library is linked into each
// program and plug-in, and each binds its own copy.
CWinApp* g_app = nullptr;

void BindInstance(CWinApp& app, HINSTANCE instance) {
    app.m_hInstance = instance;
    // A resource module set before the bind is kept.
    if (!app.m_hResource)
        app.m_hResource = instance;
}

} // namespace

CWinApp::CWinApp() {
    // The first application object constructed is the one used; later ones are ignored.
    if (!g_app)
        g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_quitCode; }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

HINSTANCE AfxGetResourceHandle() { return g_app ? g_app->m_hResource : nullptr; }

void AfxSetResourceHandle(HINSTANCE resource) {
    if (g_app)
        g_app->m_hResource = resource ? resource : g_app->m_hInstance;
}

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = g_app;
    if (!app)
        return -1;
    BindInstance(*app, instance);
    if (app->InitInstance()) {
        MSG msg{};
        // GetMessageW returns 0 for WM_QUIT and -1 on error; either ends the loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // WM_QUIT's wParam becomes the code ExitInstance returns. If InitInstance fails, the loop
        // is skipped and ExitInstance still runs.
        app->m_quitCode = static_cast<int>(msg.wParam);
    }
    return app->ExitInstance();
}

BOOL AfxModuleAttach(HINSTANCE instance) {
    if (!g_app)
        return TRUE; // a library without an application object has nothing to start
    BindInstance(*g_app, instance);
    return g_app->InitInstance();
}

void AfxModuleDetach() {
    if (g_app)
        g_app->ExitInstance();
}

ResourceHandleSwitch::ResourceHandleSwitch(HINSTANCE resource) : m_previous(AfxGetResourceHandle()) {
    AfxSetResourceHandle(resource);
}

ResourceHandleSwitch::~ResourceHandleSwitch() { AfxSetResourceHandle(m_previous); }
