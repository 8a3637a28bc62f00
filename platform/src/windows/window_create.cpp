// Creating and destroying windows, and walking parents, owners and children.
#include <algorithm>
#include <atomic>

#include <unistd.h>

#include "platform/sync.h"
#include "platform/window_registry.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFC));

std::atomic<DWORD>& DefaultLayout() {
    static std::atomic<DWORD> layout{0};
    return layout;
}

void Unlink(Window& w) {
    std::lock_guard g(TableLock());
    if (w.parent)
        if (auto p = Find(w.parent, false))
            std::erase(p->children, w.handle);
}

void Release(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return;
    DropTimersOf(window);
    DropSystemMenu(window);
    if (auto q = CurrentQueue()) {
        if (q->focus == window)
            q->focus = nullptr;
        if (q->active == window)
            q->active = nullptr;
        if (q->capture == window)
            q->capture = nullptr;
    }
    Unlink(*w);
    FreePicture(*w);
    bool shared;
    {
        std::lock_guard g(TableLock());
        shared = w->shared;
        w->control.reset();
        w->dialog.reset();
    }
    if (shared)
        UnregisterSharedWindow(window);
    RemoveWindow(window);
}

void DestroyTree(HWND window) {
    SendMessageW(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    if (auto w = Find(window, false)) {
        std::lock_guard g(TableLock());
        children = w->children;
    }
    for (HWND child : children)
        if (auto c = Find(child, false)) {
            {
                std::lock_guard g(TableLock());
                if (c->destroying)
                    continue;
                c->destroying = true;
            }
            DestroyTree(child);
        }
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    Release(window);
}

} // namespace

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

BOOL SetProcessDefaultLayout(DWORD layout) {
    if (layout & ~static_cast<DWORD>(LAYOUT_RTL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DefaultLayout() = layout;
    return TRUE;
}

BOOL GetProcessDefaultLayout(DWORD* layout) {
    if (!layout) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *layout = DefaultLayout();
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className, instance);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowPtr parentWindow;
    if (parent && parent != HWND_MESSAGE && parent != kDesktop) {
        parentWindow = Find(parent);
        if (!parentWindow)
            return nullptr;
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    auto w = std::make_shared<Window>();
    w->handle = AllocateHandle();
    w->cls = cls;
    w->threadId = GetCurrentThreadId();
    w->style = style;
    w->exStyle = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(std::max(0, cls->windowExtra)), 0);
    if (x == CW_USEDEFAULT) {
        x = 0;
        y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    if (parentWindow) {
        std::lock_guard g(TableLock());
        // Children take their parent's mirroring unless it keeps it to itself.
        if ((parentWindow->exStyle & WS_EX_LAYOUTRTL) && !(parentWindow->exStyle & WS_EX_NOINHERITLAYOUT))
            w->exStyle |= WS_EX_LAYOUTRTL;
        if (style & WS_CHILD) {
            w->parent = parent;
            w->id = reinterpret_cast<LONG_PTR>(menu);
            parentWindow->children.push_back(w->handle);
        } else {
            // A top-level window's owner is the top-level window of the one named.
            HWND owner = parent;
            for (auto o = parentWindow; o && o->parent; o = Find(o->parent, false))
                owner = o->parent;
            w->owner = owner;
        }
    }
    if (!w->parent)
        w->id = reinterpret_cast<LONG_PTR>(menu);
    // A window of no parent and no owner takes the process's default layout.
    if (!parentWindow && parent != HWND_MESSAGE && (DefaultLayout() & LAYOUT_RTL))
        w->exStyle |= WS_EX_LAYOUTRTL;
    InsertWindow(w);
    if (!w->parent && parent != HWND_MESSAGE) {
        w->shared = true;
        w->sharedCaption = WideFrom(windowName);
        w->sharedStyle = w->style;
        RegisterSharedWindow(w->handle, cls->name, w->sharedCaption, w->style, w->owner);
    }

    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                     className, exStyle};
    HWND h = w->handle;
    if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(h))
            DestroyWindow(h);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!IsWindow(h))
        return nullptr; // destroyed itself while being created
    if (StyleOf(h) & WS_VISIBLE) {
        SendMessageW(h, WM_SHOWWINDOW, TRUE, 0);
        InvalidateAll(h, true);
    }
    return h;
}

BOOL DestroyWindow(HWND window) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    {
        std::lock_guard g(TableLock());
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A window procedure destroying its window again while it goes: done already.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    // Owned windows go first.
    for (auto& other : AllWindows()) {
        bool owned;
        {
            std::lock_guard g(TableLock());
            owned = other->owner == window && !other->destroying;
        }
        if (owned)
            DestroyWindow(other->handle);
    }
    if (auto q = CurrentQueue(); q && q->focus && (q->focus == window || IsChild(window, q->focus)))
        SetFocus(nullptr);
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    auto w = Find(window, false);
    if (w)
        return TRUE;
    return FindSharedWindow(window) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
    if (auto w = Find(window, false)) {
        if (processId)
            *processId = static_cast<DWORD>(::getpid());
        return w->threadId;
    }
    if (auto shared = FindSharedWindow(window)) {
        if (processId)
            *processId = shared->ownerPid;
        return shared->ownerPid; // the owner's main thread
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

HWND GetParent(HWND window) {
    auto w = Find(window);
    if (!w)
        return nullptr;
    std::lock_guard g(TableLock());
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    auto w = Find(child);
    if (!w)
        return nullptr;
    WindowPtr p;
    if (newParent && !(p = Find(newParent)))
        return nullptr;
    std::lock_guard g(TableLock());
    HWND old = w->parent;
    if (old)
        if (auto o = Find(old, false))
            std::erase(o->children, child);
    w->parent = newParent;
    if (p) {
        p->children.push_back(child);
        w->style |= WS_CHILD;
    }
    return old ? old : GetDesktopWindow();
}

HWND GetAncestor(HWND window, UINT flags) {
    auto w = Find(window);
    if (!w)
        return nullptr;
    std::lock_guard g(TableLock());
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent : GetDesktopWindow();
    case GA_ROOT:
    case GA_ROOTOWNER: {
        auto at = w;
        while (at->parent) {
            auto p = Find(at->parent, false);
            if (!p)
                break;
            at = p;
        }
        if (flags == GA_ROOTOWNER) {
            while (at->owner) {
                auto o = Find(at->owner, false);
                if (!o)
                    break;
                at = o;
            }
        }
        return at->handle;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command) {
    auto w = Find(window);
    if (!w)
        return nullptr;
    std::lock_guard g(TableLock());
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER)
        return w->owner;
    if (!w->parent)
        return nullptr; // the order of top-level windows is not kept
    auto p = Find(w->parent, false);
    if (!p)
        return nullptr;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), window);
    switch (command) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND window) { return window ? GetWindow(window, GW_CHILD) : nullptr; }

BOOL IsChild(HWND parent, HWND window) {
    for (HWND at = ParentOf(window); at; at = ParentOf(at))
        if (at == parent)
            return TRUE;
    return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    if (!callback)
        return FALSE;
    std::vector<HWND> children;
    if (auto w = Find(parent)) {
        std::lock_guard g(TableLock());
        children = w->children;
    }
    for (HWND child : children) {
        if (!IsWindow(child))
            continue;
        if (!callback(child, param))
            return FALSE;
        if (!EnumChildWindows(child, callback, param))
            return FALSE;
    }
    return TRUE;
}

HWND GetDesktopWindow() { return kDesktop; }
