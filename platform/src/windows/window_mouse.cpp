// Where the (test) user's mouse is, and TrackMouseEvent over it: a window
// that asked is told WM_MOUSELEAVE once the mouse goes to another window
// (or off every window), and WM_MOUSEHOVER once it rests on it for the
// hover time. Each request is for one notice; the window asks again.
#include <mutex>

#include "windows/window_internal.h"

namespace platform::windows {
namespace {

constexpr UINT kHoverDefaultMs = 400; // the system's hover time
constexpr UINT_PTR kHoverTimer = 0x7FFF0A01; // clear of the ids programs choose

struct Mouse {
    std::mutex lock;
    bool known = false; // false until the user first moves or clicks
    HWND over = nullptr;
    POINT at{}; // client coordinates of `over`
    HWND tracked = nullptr;
    DWORD flags = 0; // TME_LEAVE, TME_HOVER still armed
    DWORD hoverMs = kHoverDefaultMs;
};

Mouse& M() {
    static Mouse* m = new Mouse;
    return *m;
}

void HoverDue(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    POINT at{};
    {
        std::lock_guard g(M().lock);
        if (M().tracked != window || !(M().flags & TME_HOVER) || M().over != window)
            return;
        M().flags &= ~static_cast<DWORD>(TME_HOVER);
        at = M().at;
    }
    PostMessageW(window, WM_MOUSEHOVER, 0, MAKELPARAM(at.x, at.y));
}

} // namespace

void ForgetMouse() {
    std::lock_guard g(M().lock);
    M().known = false;
    M().over = M().tracked = nullptr;
    M().flags = 0;
}

void MouseMovedTo(HWND window, POINT at, UINT mouseMessage) {
    HWND leaving = nullptr, hovering = nullptr;
    UINT hoverMs = 0;
    {
        std::lock_guard g(M().lock);
        M().known = true;
        M().over = window;
        M().at = at;
        if (M().tracked && M().tracked != window) {
            if (M().flags & TME_LEAVE)
                leaving = M().tracked;
            M().flags = 0;
            M().tracked = nullptr;
        } else if (M().tracked && (M().flags & TME_HOVER)) {
            // Moving within the window starts the rest over.
            hovering = M().tracked;
            hoverMs = M().hoverMs;
        }
    }
    if (leaving) {
        KillTimer(leaving, kHoverTimer);
        PostMessageW(leaving, WM_MOUSELEAVE, 0, 0);
    }
    if (hovering)
        SetTimer(hovering, kHoverTimer, hoverMs, HoverDue);
    // The window under the mouse chooses the cursor.
    if (window && IsWindow(window))
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, mouseMessage));
}

} // namespace platform::windows

using namespace platform::windows;

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& m = M();
    if (track->dwFlags & TME_QUERY) {
        std::lock_guard g(m.lock);
        track->dwFlags = m.tracked ? m.flags : 0;
        track->hwndTrack = m.tracked;
        track->dwHoverTime = m.hoverMs;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND window = track->hwndTrack;
    DWORD asked = track->dwFlags & (TME_LEAVE | TME_HOVER);
    bool leaveNow = false, hover = false;
    UINT hoverMs = 0;
    {
        std::lock_guard g(m.lock);
        if (track->dwFlags & TME_CANCEL) {
            if (m.tracked == window) {
                m.flags &= ~asked;
                if (!m.flags)
                    m.tracked = nullptr;
            }
        } else if (m.known && m.over != window) {
            // The mouse is elsewhere: a leave is due at once, a hover never.
            leaveNow = (asked & TME_LEAVE) != 0;
        } else {
            if (m.tracked != window)
                m.flags = 0;
            m.tracked = window;
            m.flags |= asked;
            if (asked & TME_HOVER) {
                m.hoverMs = track->dwHoverTime == HOVER_DEFAULT ? kHoverDefaultMs : track->dwHoverTime;
                hover = true;
                hoverMs = m.hoverMs;
            }
        }
    }
    if ((track->dwFlags & TME_CANCEL) && (asked & TME_HOVER))
        KillTimer(window, kHoverTimer);
    if (leaveNow)
        PostMessageW(window, WM_MOUSELEAVE, 0, 0);
    if (hover)
        SetTimer(window, kHoverTimer, hoverMs, HoverDue);
    return TRUE;
}
