// What a window carries: long values, text, enabled and visible state,
// rectangles and properties; and the machine's top-level windows.
#include <algorithm>
#include <limits>
#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/window_registry.h"
#include "windows/dialog_internal.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

// Property names: a string (compared without case), or an atom (MAKEINTATOM).
std::u16string PropKey(LPCWSTR name) {
    if ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)
        return u"#" + ToUtf16(std::to_string(reinterpret_cast<ULONG_PTR>(name)));
    return FoldCase(name);
}

bool ExtraIndexOk(const Window& w, int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) + size <= w.extra.size();
}

LONG_PTR ReadExtra(const Window& w, int index, std::size_t size) {
    LONG_PTR value = 0;
    if (size == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, w.extra.data() + index, size);
        value = v;
    } else {
        std::memcpy(&value, w.extra.data() + index, size);
    }
    return value;
}

void WriteExtra(Window& w, int index, std::size_t size, LONG_PTR value) {
    if (size == sizeof(LONG)) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(w.extra.data() + index, &v, size);
    } else {
        std::memcpy(w.extra.data() + index, &value, size);
    }
}

LONG_PTR GetLong(HWND window, int index, std::size_t size) {
    auto w = Find(window);
    if (!w)
        return 0;
    std::lock_guard g(TableLock());
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        if (!ExtraIndexOk(*w, index, size)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return ReadExtra(*w, index, size);
    }
}

LONG_PTR SetLong(HWND window, int index, LONG_PTR value, std::size_t size) {
    auto w = Find(window);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    bool styleChanged = false;
    {
        std::lock_guard g(TableLock());
        switch (index) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            if (!value) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            w->owner = reinterpret_cast<HWND>(value);
            break;
        case GWLP_ID:
            old = w->id;
            w->id = value;
            break;
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(value);
            styleChanged = true;
            break;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            styleChanged = true;
            break;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = value;
            break;
        default:
            if (!ExtraIndexOk(*w, index, size)) {
                SetLastError(ERROR_INVALID_INDEX);
                return 0;
            }
            old = ReadExtra(*w, index, size);
            WriteExtra(*w, index, size, value);
        }
    }
    if (styleChanged) {
        PublishStyle(window);
        InvalidateAll(window, true);
    }
    // Windows leaves the last error alone on success, so callers clear it
    // first to tell a zero old value from a failure.
    return old;
}

} // namespace
} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

LONG_PTR GetWindowLongPtrW(HWND window, int index) { return GetLong(window, index, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    return SetLong(window, index, value, sizeof(LONG_PTR));
}
LONG GetWindowLongW(HWND window, int index) {
    return static_cast<LONG>(GetLong(window, index, sizeof(LONG)));
}
LONG SetWindowLongW(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetLong(window, index, value, sizeof(LONG)));
}

int GetWindowTextW(HWND window, LPWSTR buffer, int chars) {
    if (!Find(window, false)) {
        if (auto shared = FindSharedWindow(window))
            return CopyOut(shared->caption, buffer, chars);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (buffer && chars > 0)
            buffer[0] = 0;
        return 0;
    }
    if (!buffer || chars <= 0)
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(chars),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
    if (!Find(window, false)) {
        if (auto shared = FindSharedWindow(window))
            return static_cast<int>(shared->caption.size());
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Find(window))
        return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    bool wasDisabled;
    {
        std::lock_guard g(TableLock());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    PublishStyle(window);
    // A window that loses its enabled state loses the focus too.
    if (!enable && (GetFocus() == window || IsChild(window, GetFocus())))
        SetFocus(nullptr);
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateAll(window, true);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    auto w = Find(window, false);
    if (!w) {
        if (auto shared = FindSharedWindow(window))
            return (shared->style & WS_DISABLED) ? FALSE : TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard g(TableLock());
    return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

namespace platform::windows {

void PublishStyle(HWND window) {
    auto w = Find(window, false);
    if (!w)
        return;
    DWORD style;
    {
        std::lock_guard g(TableLock());
        // Only what other processes ask about; a write costs a file.
        constexpr DWORD kRead = WS_VISIBLE | WS_MINIMIZE | WS_DISABLED;
        if (!w->shared || (w->style & kRead) == (w->sharedStyle & kRead))
            return;
        style = w->sharedStyle = w->style;
    }
    SetSharedWindowStyle(window, style);
}

} // namespace platform::windows

namespace {

bool MinimisesWindow(int command) {
    return command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE ||
           command == SW_FORCEMINIMIZE;
}
// Commands that bring a minimised window back to its size; the others keep it minimised.
bool RestoresWindow(int command) {
    return command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED ||
           command == SW_SHOWNOACTIVATE || command == SW_SHOWDEFAULT;
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    auto w = Find(window, false);
    if (!w) {
        // A window of another process: its owner shows it when it next
        // takes its messages, as a call to another thread's window would.
        auto shared = FindSharedWindow(window);
        if (!shared || !PostToSharedWindow(window, kShowWindowRequest, static_cast<WPARAM>(command), 0)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        return (shared->style & WS_VISIBLE) ? TRUE : FALSE;
    }
    ZoomForShow(window, command);
    // A minimised window stays visible, as an icon.
    bool show = command != SW_HIDE;
    bool wasVisible, wasMinimised;
    {
        std::lock_guard g(TableLock());
        wasVisible = (w->style & WS_VISIBLE) != 0;
        wasMinimised = (w->style & WS_MINIMIZE) != 0;
        if (MinimisesWindow(command))
            w->style |= WS_MINIMIZE;
        else if (RestoresWindow(command))
            w->style &= ~WS_MINIMIZE;
    }
    if (wasVisible == show) {
        if (wasMinimised != ((StyleOf(window) & WS_MINIMIZE) != 0)) {
            PublishStyle(window);
            InvalidateAll(window, true);
        }
        return wasVisible;
    }
    if (!show && !(StyleOf(window) & WS_CHILD))
        TopLevelWindowHiding(window);
    SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
        std::lock_guard g(TableLock());
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
    }
    PublishStyle(window);
    if (show)
        InvalidateAll(window, true);
    else if (GetFocus() == window || IsChild(window, GetFocus()))
        SetFocus(nullptr);
    if (HWND parent = ParentOf(window))
        InvalidateRect(parent, nullptr, TRUE);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    if (!Find(window, false)) {
        auto shared = FindSharedWindow(window);
        return shared && (shared->style & WS_VISIBLE) ? TRUE : FALSE;
    }
    for (HWND at = window; at; at = ParentOf(at)) {
        auto w = Find(at, false);
        if (!w)
            return FALSE;
        std::lock_guard g(TableLock());
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    }
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect)
        return FALSE;
    if (window == GetDesktopWindow()) {
        *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    auto w = Find(window);
    if (!w)
        return FALSE;
    {
        std::lock_guard g(TableLock());
        *rect = w->rect;
    }
    POINT origin{0, 0};
    if (HWND parent = ParentOf(window))
        ClientToScreen(parent, &origin);
    OffsetRect(rect, origin.x, origin.y);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect)
        return FALSE;
    if (window == GetDesktopWindow())
        return GetWindowRect(window, rect);
    if (!Find(window))
        return FALSE;
    *rect = ClientRectOf(window);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    auto w = Find(window);
    if (!w)
        return FALSE;
    // A resizable top-level window keeps the tracking size its procedure asks for.
    if (!(flags & SWP_NOSIZE) && (w->style & WS_THICKFRAME) && !(w->style & WS_CHILD)) {
        MINMAXINFO limits{};
        limits.ptMaxTrackSize = {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max()};
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        cx = std::clamp<LONG>(cx, limits.ptMinTrackSize.x, std::max(limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x));
        cy = std::clamp<LONG>(cy, limits.ptMinTrackSize.y, std::max(limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y));
    }
    bool sized = false, moved = false;
    {
        std::lock_guard g(TableLock());
        RECT r = w->rect;
        if (!(flags & SWP_NOMOVE)) {
            moved = r.left != x || r.top != y;
            OffsetRect(&r, x - r.left, y - r.top);
        }
        if (!(flags & SWP_NOSIZE)) {
            sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
            r.right = r.left + std::max(0, cx);
            r.bottom = r.top + std::max(0, cy);
        }
        w->rect = r;
        // Top-level windows keep only the topmost mark of their z-order.
        if (!(flags & SWP_NOZORDER) && !(w->style & WS_CHILD)) {
            if (insertAfter == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else if (insertAfter == HWND_NOTOPMOST)
                w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
        }
        if (!(flags & SWP_NOZORDER) && w->parent)
            if (auto p = Find(w->parent, false)) {
                auto& list = p->children;
                std::erase(list, window);
                if (insertAfter == HWND_BOTTOM)
                    list.push_back(window);
                else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
                    list.insert(list.begin(), window);
                else {
                    auto it = std::find(list.begin(), list.end(), insertAfter);
                    list.insert(it == list.end() ? list.end() : it + 1, window);
                }
            }
    }
    if (moved)
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if (sized) {
        RECT c = ClientRectOf(window);
        SendMessageW(window, WM_SIZE, (StyleOf(window) & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(c.right, c.bottom));
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(window, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(window, SW_HIDE);
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) {
        InvalidateAll(window, true);
        if (HWND parent = ParentOf(window))
            InvalidateRect(parent, nullptr, TRUE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (!point || !Find(window))
        return FALSE;
    for (HWND at = window; at; at = ParentOf(at)) {
        auto w = Find(at, false);
        std::lock_guard g(TableLock());
        point->x += w->rect.left;
        point->y += w->rect.top;
    }
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    POINT origin{0, 0};
    if (!point || !ClientToScreen(window, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from && from != GetDesktopWindow())
        ClientToScreen(from, &a);
    if (to && to != GetDesktopWindow())
        ClientToScreen(to, &b);
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

namespace platform::windows {
HICON SmallIconOf(HWND window) {
    auto w = Find(window, false);
    std::lock_guard g(TableLock());
    return !w ? nullptr : w->smallIcon ? w->smallIcon : w->bigIcon;
}
} // namespace platform::windows

BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto key = PropKey(name);
    auto w = Find(window, false);
    if (!w) {
        if (SetSharedWindowProp(window, key, reinterpret_cast<ULONG_PTR>(data)))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool shared;
    {
        std::lock_guard g(TableLock());
        auto it = std::find_if(w->props.begin(), w->props.end(), [&](auto& p) { return p.first == key; });
        if (it != w->props.end())
            it->second = data;
        else
            w->props.emplace_back(key, data);
        shared = w->shared;
    }
    // Other processes read a top-level window's properties too.
    if (shared)
        SetSharedWindowProp(window, key, reinterpret_cast<ULONG_PTR>(data));
    return TRUE;
}

HANDLE GetPropW(HWND window, LPCWSTR name) {
    if (!name)
        return nullptr;
    auto key = PropKey(name);
    auto w = Find(window, false);
    if (!w) {
        auto value = GetSharedWindowProp(window, key);
        return value ? reinterpret_cast<HANDLE>(*value) : nullptr;
    }
    std::lock_guard g(TableLock());
    for (auto& [k, v] : w->props)
        if (k == key)
            return v;
    return nullptr;
}

HANDLE RemovePropW(HWND window, LPCWSTR name) {
    if (!name)
        return nullptr;
    auto key = PropKey(name);
    auto w = Find(window, false);
    if (!w) {
        auto value = RemoveSharedWindowProp(window, key);
        return value ? reinterpret_cast<HANDLE>(*value) : nullptr;
    }
    HANDLE value = nullptr;
    bool shared;
    {
        std::lock_guard g(TableLock());
        auto it = std::find_if(w->props.begin(), w->props.end(), [&](auto& p) { return p.first == key; });
        if (it == w->props.end())
            return nullptr;
        value = it->second;
        w->props.erase(it);
        shared = w->shared;
    }
    if (shared)
        RemoveSharedWindowProp(window, key);
    return value;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR caption) {
    for (auto& w : SharedWindows()) {
        if (className && (reinterpret_cast<ULONG_PTR>(className) >> 16) == 0)
            continue; // atoms are local to a process
        if ((!className || EqualsNoCase(w.className, className)) && (!caption || w.caption == caption))
            return w.hwnd;
    }
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (auto& w : SharedWindows())
        if (!callback(w.hwnd, param))
            break;
    return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
    if (!SetSharedForegroundWindow(window))
        return FALSE;
    if (Find(window, false))
        SetActiveWindow(window);
    return TRUE;
}

HWND GetForegroundWindow() { return SharedForegroundWindow(); }

BOOL AnimateWindow(HWND window, DWORD timeMs, DWORD flags) {
    if (!Find(window))
        return FALSE;
    Sleep(timeMs);
    ShowWindow(window, (flags & AW_HIDE) ? SW_HIDE : SW_SHOW);
    if ((flags & AW_ACTIVATE) && !(flags & AW_HIDE))
        SetActiveWindow(window);
    return TRUE;
}

BOOL IsIconic(HWND window) {
    auto w = Find(window, false);
    if (!w) {
        auto shared = FindSharedWindow(window);
        return shared && (shared->style & WS_MINIMIZE) ? TRUE : FALSE;
    }
    std::lock_guard g(TableLock());
    return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

// The newest shown and enabled window the given one owns, in any process of
// the machine; the window itself when there is none.
HWND GetLastActivePopup(HWND window) {
    if (!IsWindow(window))
        return window;
    for (const SharedWindow& candidate : SharedWindows()) { // most recent first
        const bool local = Find(candidate.hwnd, false) != nullptr;
        const HWND owner = local ? GetWindow(candidate.hwnd, GW_OWNER) : candidate.ownerWindow;
        if (owner != window)
            continue;
        const bool usable = local ? IsWindowVisible(candidate.hwnd) && IsWindowEnabled(candidate.hwnd)
                                  : (candidate.style & WS_VISIBLE) && !(candidate.style & WS_DISABLED);
        if (usable)
            return candidate.hwnd;
    }
    return window;
}

BOOL SetRect(LPRECT r, int left, int top, int right, int bottom) {
    if (!r)
        return FALSE;
    *r = {left, top, right, bottom};
    return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }
BOOL InflateRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    *r = {r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
    if (!r)
        return FALSE;
    *r = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
    return TRUE;
}
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *out = {};
        return FALSE;
    }
    *out = r;
    return TRUE;
}
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    if (IsRectEmpty(a))
        *out = *b;
    else if (IsRectEmpty(b))
        *out = *a;
    else
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(out);
}
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL MessageBeep(UINT) { return TRUE; }
