// The screen and the work area the task bar leaves, the system's metrics
// over them, and maximised windows: a maximised window fills the work area,
// its title bar at the top (no frame), and goes back to where it was.
#include <algorithm>

#include "platform/machine_settings.h"
#include "windows/window_internal.h"

namespace platform::windows {
namespace {

RECT WorkArea() {
    auto s = GetMachineSettings();
    return {0, 0, s.screenWidth, std::max<LONG>(0, s.screenHeight - s.taskBarHeight)};
}

// The window's client rectangle when maximised: what WM_GETMINMAXINFO
// leaves of the work area, below the title bar for a window with one.
RECT MaximisedRect(HWND window) {
    RECT work = WorkArea();
    MINMAXINFO info{};
    info.ptMaxSize = {work.right - work.left, work.bottom - work.top};
    info.ptMaxPosition = {work.left, work.top};
    info.ptMaxTrackSize = info.ptMaxSize;
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT r{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
           info.ptMaxPosition.y + info.ptMaxSize.y};
    if ((StyleOf(window) & WS_CAPTION) == WS_CAPTION)
        r.top = std::min(r.bottom, r.top + GetSystemMetrics(SM_CYCAPTION));
    return r;
}

void Place(HWND window, Window& w, RECT target, bool maximised) {
    bool moved;
    {
        std::lock_guard g(TableLock());
        if (maximised) {
            w.normalRect = w.rect;
            w.style |= WS_MAXIMIZE;
        } else {
            w.style &= ~static_cast<DWORD>(WS_MAXIMIZE);
        }
        moved = w.rect.left != target.left || w.rect.top != target.top;
        w.rect = target;
    }
    PublishStyle(window);
    if (moved)
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(target.left, target.top));
    // Told even when the size stays: the window is now maximised, or no longer.
    RECT c = ClientRectOf(window);
    SendMessageW(window, WM_SIZE, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    InvalidateAll(window, true);
}

} // namespace

void ZoomForShow(HWND window, int command) {
    auto w = Find(window, false);
    if (!w || (StyleOf(window) & WS_CHILD))
        return;
    bool zoomed = (StyleOf(window) & WS_MAXIMIZE) != 0;
    if (command == SW_SHOWMAXIMIZED && !zoomed)
        Place(window, *w, MaximisedRect(window), true);
    else if ((command == SW_RESTORE || command == SW_SHOWNORMAL) && zoomed && !(StyleOf(window) & WS_MINIMIZE))
        Place(window, *w, w->normalRect, false);
}

} // namespace platform::windows

using namespace platform::windows;

BOOL IsZoomed(HWND window) { return (StyleOf(window) & WS_MAXIMIZE) ? TRUE : FALSE; }

BOOL SystemParametersInfoW(UINT action, UINT, PVOID param, UINT) {
    if (action != SPI_GETWORKAREA || !param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(param) = WorkArea();
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return platform::GetMachineSettings().screenWidth;
    case SM_CYSCREEN:
        return platform::GetMachineSettings().screenHeight;
    case SM_CXFULLSCREEN:
        return WorkArea().right - WorkArea().left;
    case SM_CYFULLSCREEN:
        return WorkArea().bottom - WorkArea().top - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    default:
        return 0;
    }
}
