// Trackbars. The user's moves reach the parent as WM_HSCROLL (WM_VSCROLL
// for TBS_VERT) after the position changed; TBM_SETPOS tells nobody.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// Per-window trackbar state that EnsureControl attaches. With the defaults the range is 0..100,
// the arrow keys step by 1 and Page Up/Down steps by 20.
struct TrackbarData : ControlData {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int line = 1;
    int page = 20;
    int ticFrequency = 1;
};

// Sends one scroll notification to the parent, with `code` in the low word of wParam and the
// trackbar's handle in lParam, so a parent holding several bars can tell them apart. Only the two
// thumb codes carry the position, in the high word, and it is cut to 16 bits there.
void Scrolled(HWND bar, const TrackbarData& d, WORD code) {
    HWND parent = ParentOf(bar);
    // A bar with no parent still moves, but it reports to nobody.
    if (!parent)
        return;
    UINT message = (StyleOf(bar) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WORD position = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(d.position) : 0;
    SendMessageW(parent, message, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar));
}

// Keyboard moves clamp the position, repaint, then report the move's code followed by TB_ENDTRACK.
// The upper bound is max(minimum, maximum) so std::clamp never gets a high below its low. With
// minimum 50 and maximum 10, every position becomes 50.
void Move(HWND bar, TrackbarData& d, int position, WORD code) {
    d.position = std::clamp(position, d.minimum, std::max(d.minimum, d.maximum));
    InvalidateRect(bar, nullptr, TRUE);
    Scrolled(bar, d, code);
    Scrolled(bar, d, TB_ENDTRACK);
}

void Paint(HWND bar, HDC hdc, const TrackbarData& d) {
    RECT client = ClientRectOf(bar);
    FillRect(hdc, &client, ControlBrush(bar, hdc, WM_CTLCOLORSTATIC));
    bool vertical = (StyleOf(bar) & TBS_VERT) != 0;
    LONG length = vertical ? client.bottom : client.right;
    RECT channel = vertical ? RECT{client.right / 2 - 2, 8, client.right / 2 + 2, client.bottom - 8}
                            : RECT{8, client.bottom / 2 - 2, client.right - 8, client.bottom / 2 + 2};
    Draw3dFrame(hdc, channel, true);
    // At least 1, so a range holding one value, or an inverted one, never divides by zero.
    long long span = std::max(1, d.maximum - d.minimum);
    // Maps the position linearly onto the channel, which runs from 8 to length-8. For example, a
    // width of 216, a range of 0..100 and a position of 50 give 8 + 200*50/100 = 108. The product
    // is taken in 64 bits so wide ranges do not overflow.
    LONG at = 8 + static_cast<LONG>((length - 16) * static_cast<long long>(d.position - d.minimum) / span);
    RECT thumb = vertical ? RECT{2, at - 5, client.right - 2, at + 5} : RECT{at - 5, 2, at + 5, client.bottom - 2};
    FillRect(hdc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    Draw3dFrame(hdc, thumb, false);
}

} // namespace

// A drag reports TB_THUMBTRACK and then TB_THUMBPOSITION, both carrying the new position, before
// TB_ENDTRACK. It returns false, changing nothing, for a window with no trackbar data or a
// disabled bar.
bool TrackbarUserSlide(HWND bar, int position) {
    auto d = ControlOf<TrackbarData>(bar);
    if (!d || !IsWindowEnabled(bar))
        return false;
    d->position = std::clamp(position, d->minimum, std::max(d->minimum, d->maximum));
    InvalidateRect(bar, nullptr, TRUE);
    Scrolled(bar, *d, TB_THUMBTRACK);
    Scrolled(bar, *d, TB_THUMBPOSITION);
    Scrolled(bar, *d, TB_ENDTRACK);
    return true;
}

LRESULT TrackbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    // The data is created on the first message. If that fails, every message, default ones
    // included, returns 0.
    auto d = EnsureControl<TrackbarData>(bar);
    if (!d)
        return 0;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return d->position;
    // A silent move: the parent gets no notification, and the bar repaints only when wParam is
    // nonzero.
    case TBM_SETPOS:
        d->position = std::clamp(static_cast<int>(lParam), d->minimum, std::max(d->minimum, d->maximum));
        if (wParam)
            InvalidateRect(bar, nullptr, TRUE);
        return 0;
    // Two signed 16-bit bounds are packed here, minimum in the low word and maximum in the high
    // word. The SHORT cast restores the sign, so MAKELPARAM(-10, 10) gives -10..10. The position
    // is then pulled into the new range.
    case TBM_SETRANGE:
        d->minimum = static_cast<SHORT>(LOWORD(lParam));
        d->maximum = static_cast<SHORT>(HIWORD(lParam));
        d->position = std::clamp(d->position, d->minimum, std::max(d->minimum, d->maximum));
        InvalidateRect(bar, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
    // The 32-bit forms replace one bound from the whole lParam, then re-clamp the position and
    // repaint.
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? d->minimum : d->maximum) = static_cast<int>(lParam);
        d->position = std::clamp(d->position, d->minimum, std::max(d->minimum, d->maximum));
        InvalidateRect(bar, nullptr, TRUE);
        return 0;
    case TBM_GETRANGEMIN:
        return d->minimum;
    case TBM_GETRANGEMAX:
        return d->maximum;
    // The page and line setters return the previous size.
    case TBM_SETPAGESIZE: {
        int old = d->page;
        d->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return d->page;
    case TBM_SETLINESIZE: {
        int old = d->line;
        d->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return d->line;
    case TBM_SETTICFREQ:
        d->ticFrequency = static_cast<int>(wParam);
        return 0;
    case TBM_CLEARTICS:
        return 0;
    // A disabled bar ignores keys. Right and Down increase the position, Left and Up decrease it,
    // and Home and End jump to the bounds.
    case WM_KEYDOWN:
        if (!IsWindowEnabled(bar))
            return 0;
        switch (wParam) {
        case VK_RIGHT:
        case VK_DOWN:
            Move(bar, *d, d->position + d->line, TB_LINEDOWN);
            break;
        case VK_LEFT:
        case VK_UP:
            Move(bar, *d, d->position - d->line, TB_LINEUP);
            break;
        case VK_NEXT:
            Move(bar, *d, d->position + d->page, TB_PAGEDOWN);
            break;
        case VK_PRIOR:
            Move(bar, *d, d->position - d->page, TB_PAGEUP);
            break;
        case VK_HOME:
            Move(bar, *d, d->minimum, TB_TOP);
            break;
        case VK_END:
            Move(bar, *d, d->maximum, TB_BOTTOM);
            break;
        default:
            break;
        }
        return 0;
    case WM_LBUTTONDOWN:
        // A click only takes the focus so the arrow keys reach the bar; it does not move the
        // thumb.
        SetFocus(bar);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(bar, &ps))
            Paint(bar, hdc, *d);
        EndPaint(bar, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so the background is reported as already
        // erased.
        return 1;
    default:
        return DefWindowProcW(bar, message, wParam, lParam);
    }
}

} // namespace platform::windows

// Registers all built-in classes whatever dwICC asks for. It fails only for a null pointer or a
// wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    platform::windows::RegisterSystemClasses();
    return TRUE;
}

void InitCommonControls() { platform::windows::RegisterSystemClasses(); }
