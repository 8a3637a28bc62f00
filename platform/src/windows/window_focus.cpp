// Keyboard focus, the active window and mouse capture of a thread.
#include "platform/sync.h"
#include "windows/window_internal.h"

using namespace platform;
using namespace platform::windows;

// Focus goes only to a window of the calling thread, or to null. Activating the window's root may
// move the focus itself, and then that result stands.
HWND SetFocus(HWND window) {
    auto q = CurrentQueue();
    HWND old = q->focus;
    if (window) {
        auto w = Find(window);
        if (!w)
            return nullptr;
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return nullptr;
        }
    }
    // Setting the focus a window already has sends no messages.
    if (window == old)
        return old;
    if (window) {
        HWND root = GetAncestor(window, GA_ROOT);
        if (root && root != q->active)
            SetActiveWindow(root);
        if (q->focus != old)
            return old; // the activation moved the focus itself
    }
    // The old window hears of it first, while it still has the focus.
    if (old && IsWindow(old)) {
        // This is sent before the thread's focus changes, so the losing window still sees itself
        // focused; wParam names the window gaining it.
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        if (q->focus != old)
            return old; // its handler put the focus elsewhere: that stands
    }
    q->focus = window;
    if (window && IsWindow(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    auto q = CurrentQueue();
    // A focused window destroyed since is dropped here, so GetFocus returns null rather than a
    // dead handle.
    if (q->focus && !IsWindow(q->focus))
        q->focus = nullptr;
    return q->focus;
}

HWND SetActiveWindow(HWND window) {
    auto q = CurrentQueue();
    HWND old = q->active;
    if (window == old)
        return old;
    if (window && !Find(window))
        return nullptr;
    // The thread's active window is updated before either WM_ACTIVATE goes out, so both handlers
    // read the new one.
    q->active = window;
    if (old && IsWindow(old))
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    if (window)
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow() { return CurrentQueue()->active; }

HWND SetCapture(HWND window) {
    auto q = CurrentQueue();
    HWND old = q->capture;
    // Capture is only recorded for the thread: no window check and no messages.
    q->capture = window;
    return old;
}

HWND GetCapture() { return CurrentQueue()->capture; }

BOOL ReleaseCapture() {
    CurrentQueue()->capture = nullptr;
    return TRUE;
}

namespace {
thread_local bool heldKeys[256] = {};
}

void platform::windows::SetKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256)
        heldKeys[virtualKey] = down;
}

SHORT GetKeyState(int virtualKey) {
    // Only the down bit (0x8000) is reported. Keys outside 0–255 and keys never set read 0.
    return virtualKey >= 0 && virtualKey < 256 && heldKeys[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}
