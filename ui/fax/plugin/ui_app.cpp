/*
 * Holds the per-call context of the plug-in, which builds its user-interface object and its
 * printer data on first use. NewUIApp and the two free functions keep a process-wide list of heap
 * contexts behind one mutex, because property sheets on several threads may create or free
 * contexts at once.
 */
#include "ui_app.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "fax_trace.h"
#include "user_interface.h"

namespace {

// Sheets of several threads may come and go at once.
std::mutex g_listLock;
std::vector<CUIApp*> g_apps;

} // namespace

CUIApp::CUIApp() = default;

// Resetting explicitly keeps the user-interface object gone before uiData_, whatever order the
// members are declared in.
CUIApp::~CUIApp() { userInterface_.reset(); }

CUserInterface* CUIApp::GetUserInterface() {
    if (!userInterface_)
        userInterface_ = std::make_unique<CUserInterface>(this);
    return userInterface_.get();
}

CUIData* CUIApp::GetUIData(HANDLE printer) {
    if (!uiData_)
        uiData_ = std::make_unique<CUIData>(this);
    // Init runs on every call, not only the first, so the data is bound again to each caller's
    // printer.
    uiData_->Init(printer);
    return uiData_.get();
}

CUIApp* NewUIApp() {
    // The context stays owned by the unique_ptr until it is listed, so a throwing push_back frees
    // it instead of leaking it.
    auto app = std::make_unique<CUIApp>();
    std::lock_guard lock(g_listLock);
    g_apps.push_back(app.get());
    return app.release();
}

void FreeUIApp(CUIApp* app) {
    // Declared outside the locked block so the context is deleted after g_listLock is released,
    // and its destructor can call UIAppCount without deadlocking.
    std::unique_ptr<CUIApp> owned;
    {
        std::lock_guard lock(g_listLock);
        auto it = std::find(g_apps.begin(), g_apps.end(), app);
        if (app == nullptr || it == g_apps.end())
            return;
        FAX_INFO(u"--- Free UIApp 0x%X, There are still %d ---\n", static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(app)),
                 static_cast<int>(g_apps.size()) - 1);
        g_apps.erase(it);
        owned.reset(app);
    }
}

void FreeAllUIApps() {
    std::vector<CUIApp*> apps;
    {
        std::lock_guard lock(g_listLock);
        // The list is emptied under the lock, but the contexts are deleted outside it.
        apps.swap(g_apps);
    }
    for (CUIApp* app : apps)
        delete app;
    FAX_INFO(u"--- Free All UIApp  %d/%d ---\n", static_cast<int>(apps.size()), static_cast<int>(apps.size()));
}

std::size_t UIAppCount() {
    std::lock_guard lock(g_listLock);
    return g_apps.size();
}
