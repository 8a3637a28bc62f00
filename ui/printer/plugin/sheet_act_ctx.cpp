#include "plugin/sheet_act_ctx.h"

#include <mutex>
#include <vector>

#include "pages/framework/library_singleton.h"
#include "platform/activation_context.h"
#include "platform/libraries.h"
#include "plugin/plugin_state.h"

namespace {

constexpr DWORD kPathChars = 260;
constexpr int kPathDoublings = 10;

struct SharedContext {
    std::mutex lock;
    int holders = 0;
    HANDLE context = INVALID_HANDLE_VALUE;
};

LibrarySingleton<SharedContext> gShared;

SharedContext& Shared() { return gShared.Get(); }

// The module's file, in a buffer doubled while the path fills it.
bool ModulePath(HMODULE module, std::vector<WCHAR>& path) {
    DWORD chars = kPathChars;
    for (int i = 0; i <= kPathDoublings; ++i, chars *= 2) {
        path.assign(chars, 0);
        DWORD n = GetModuleFileNameW(module, path.data(), chars);
        if (n == 0) {
            return false;
        }
        if (n < chars) {
            return true;
        }
    }
    return false;
}

} // namespace

HANDLE CreateModuleActCtx() {
    HMODULE library = GlobalLanguageLibrary();
    std::vector<WCHAR> path;
    if (library == nullptr || !ModulePath(library, path)) {
        return INVALID_HANDLE_VALUE;
    }
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.data();
    request.lpResourceName = MAKEINTRESOURCEW(2);
    return CreateActCtxW(&request);
}

HANDLE AcquireSheetActCtx() {
    SharedContext& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.holders++ == 0) {
        shared.context = CreateModuleActCtx();
    }
    return shared.context;
}

void ReleaseSheetActCtx() {
    SharedContext& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    if (shared.holders == 0) {
        return;
    }
    if (--shared.holders == 0 && shared.context != INVALID_HANDLE_VALUE) {
        ReleaseActCtx(shared.context);
        shared.context = INVALID_HANDLE_VALUE;
    }
}

void FreeSheetActCtx() {
    {
        SharedContext& shared = Shared();
        std::lock_guard<std::mutex> hold(shared.lock);
        if (shared.context != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(shared.context);
        }
        shared.context = INVALID_HANDLE_VALUE;
        shared.holders = 0;
    }
    gShared.Free();
}

int SheetActCtxHolders() {
    SharedContext& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.lock);
    return shared.holders;
}
