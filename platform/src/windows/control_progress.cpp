// Progress bars.
#include <algorithm>

#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// The defaults are a range of 0 to 100, position 0 and a step of 10. CLR_INVALID in `bar` means
// the system highlight colour.
struct ProgressData : ControlData {
    int low = 0;
    int high = 100;
    int position = 0;
    int step = 10;
    COLORREF bar = CLR_INVALID;
};

void Paint(HWND bar, HDC hdc, const ProgressData& d) {
    RECT client = ClientRectOf(bar);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    Draw3dFrame(hdc, client, true);
    RECT inner = client;
    InflateRect(&inner, -2, -2);
    // An empty or reversed range, or a position at the low end, leaves the bar empty after the
    // frame is drawn.
    if (d.high <= d.low || d.position <= d.low)
        return;
    bool vertical = (StyleOf(bar) & PBS_VERTICAL) != 0;
    // The width is multiplied before dividing, in 64 bits so large ranges do not overflow. For
    // example, 200 pixels at 30 of 0..100 fill 60.
    long long span = d.high - d.low, done = d.position - d.low;
    // A brush made for a custom colour is deleted after filling. The system brush is not.
    HBRUSH brush = d.bar == CLR_INVALID ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(d.bar);
    RECT fill = inner;
    if (vertical)
        fill.top = inner.bottom - static_cast<LONG>((inner.bottom - inner.top) * done / span);
    else
        fill.right = inner.left + static_cast<LONG>((inner.right - inner.left) * done / span);
    FillRect(hdc, &fill, brush);
    if (d.bar != CLR_INVALID)
        DeleteObject(brush);
}

int Set(HWND bar, ProgressData& d, int position) {
    int old = d.position;
    // The position is clamped into low..max(low, high), so a reversed range pins it at low. The
    // old position is returned, and the bar is repainted only on a change.
    d.position = std::clamp(position, d.low, std::max(d.low, d.high));
    if (d.position != old)
        InvalidateRect(bar, nullptr, TRUE);
    return old;
}

} // namespace

LRESULT ProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<ProgressData>(bar);
    if (!d)
        return 0;
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // The old range is packed as two 16-bit words, so values outside that width are truncated
        // in the reply.
        LRESULT old = MAKELRESULT(static_cast<WORD>(d->low), static_cast<WORD>(d->high));
        if (message == PBM_SETRANGE) {
            d->low = LOWORD(lParam);
            d->high = HIWORD(lParam);
        } else {
            d->low = static_cast<int>(wParam);
            d->high = static_cast<int>(lParam);
        }
        // The current position is clamped into the new range.
        Set(bar, *d, d->position);
        InvalidateRect(bar, nullptr, TRUE);
        return old;
    }
    case PBM_GETRANGE: {
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
            *range = {d->low, d->high};
        // A nonzero wParam asks for the low end; zero asks for the high end.
        return wParam ? d->low : d->high;
    }
    case PBM_SETPOS:
        return Set(bar, *d, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return Set(bar, *d, d->position + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        int old = d->step;
        d->step = static_cast<int>(wParam);
        return old;
    }
    // For example, with 0..100, a step of 10 and position 95, the next value 105 wraps to 0 + 5 %
    // 100 = 5.
    case PBM_STEPIT: {
        int old = d->position;
        int next = d->position + d->step;
        // Past the end the bar starts over from the beginning.
        if (next > d->high && d->high > d->low)
            next = d->low + (next - d->high) % (d->high - d->low);
        Set(bar, *d, next);
        return old;
    }
    case PBM_GETPOS:
        return d->position;
    case PBM_SETBARCOLOR: {
        COLORREF old = d->bar;
        d->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(bar, nullptr, TRUE);
        return old;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(bar, &ps))
            Paint(bar, hdc, *d);
        EndPaint(bar, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nonzero means the background counts as erased. Paint fills the whole client itself.
        return 1;
    default:
        return DefWindowProcW(bar, message, wParam, lParam);
    }
}

} // namespace platform::windows
