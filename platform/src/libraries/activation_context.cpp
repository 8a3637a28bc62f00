// Activation contexts as counted tokens: a manifest resource must exist for
// one to be made; activation only pushes it on the thread's stack.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/activation_context.h"
#include "platform/libraries.h"
#include "platform/win_errors.h"

namespace {

struct Contexts {
    std::mutex lock;
    std::map<HANDLE, LONG> references;
    ULONG_PTR nextHandle = 0x5000;
    ULONG_PTR nextCookie = 0x100;
};

Contexts& C() {
    static Contexts* c = new Contexts;
    return *c;
}

struct Activation {
    HANDLE context;
    ULONG_PTR cookie;
};

std::vector<Activation>& ThreadStack() {
    thread_local std::vector<Activation> stack;
    return stack;
}

bool IsContext(HANDLE context) {
    std::lock_guard g(C().lock);
    return C().references.count(context) != 0;
}

} // namespace

HANDLE CreateActCtxW(PCACTCTXW request) {
    if (!request || request->cbSize < sizeof(ACTCTXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    HMODULE module = nullptr;
    bool loaded = false;
    if (request->dwFlags & ACTCTX_FLAG_HMODULE_VALID) {
        module = request->hModule;
    } else {
        if (!request->lpSource) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        module = LoadLibraryExW(request->lpSource, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            return INVALID_HANDLE_VALUE;
        loaded = true;
    }
    LPCWSTR name = (request->dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) ? request->lpResourceName
                                                                         : MAKEINTRESOURCEW(1);
    HRSRC manifest = FindResourceW(module, name, RT_MANIFEST);
    DWORD error = manifest ? ERROR_SUCCESS : GetLastError();
    if (loaded)
        FreeLibrary(module);
    if (!manifest) {
        SetLastError(error ? error : static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard g(C().lock);
    C().nextHandle += 4;
    auto handle = reinterpret_cast<HANDLE>(C().nextHandle);
    C().references[handle] = 1;
    return handle;
}

void AddRefActCtx(HANDLE context) {
    std::lock_guard g(C().lock);
    auto it = C().references.find(context);
    if (it != C().references.end())
        ++it->second;
}

void ReleaseActCtx(HANDLE context) {
    std::lock_guard g(C().lock);
    auto it = C().references.find(context);
    if (it != C().references.end() && --it->second == 0)
        C().references.erase(it);
}

BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie) {
    if (!cookie || (context && !IsContext(context))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An active context is held while it is on the stack.
    AddRefActCtx(context);
    std::lock_guard g(C().lock);
    *cookie = ++C().nextCookie;
    ThreadStack().push_back({context, *cookie});
    return TRUE;
}

BOOL DeactivateActCtx(DWORD, ULONG_PTR cookie) {
    auto& stack = ThreadStack();
    auto it = std::find_if(stack.begin(), stack.end(), [cookie](const Activation& a) { return a.cookie == cookie; });
    if (it == stack.end()) {
        SetLastError(ERROR_SXS_INVALID_DEACTIVATION);
        return FALSE;
    }
    if (it + 1 != stack.end()) {
        SetLastError(ERROR_SXS_EARLY_DEACTIVATION);
        return FALSE;
    }
    HANDLE context = it->context;
    stack.pop_back();
    ReleaseActCtx(context);
    return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* context) {
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& stack = ThreadStack();
    *context = stack.empty() ? nullptr : stack.back().context;
    AddRefActCtx(*context);
    return TRUE;
}

namespace platform {

LONG ActivationContextReferences(HANDLE context) {
    std::lock_guard g(C().lock);
    auto it = C().references.find(context);
    return it == C().references.end() ? 0 : it->second;
}

int ActivationDepth() { return static_cast<int>(ThreadStack().size()); }

} // namespace platform
