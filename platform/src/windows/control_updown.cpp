// Up-down controls with a buddy window. A click proposes a change through
// UDN_DELTAPOS (which the parent may refuse or alter), then moves and
// tells the parent with WM_VSCROLL / WM_HSCROLL.
#include <algorithm>
#include <string>

#include "platform/text.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// Per-window up-down state. `accel` starts with one entry whose step is 1; UpDownUserSpin reads
// only the step of the first entry. `base` is 10 or 16.
struct UpDownData : ControlData {
    int minimum = 100; // the default range runs from 100 down to 0
    int maximum = 0;
    int position = 0;
    HWND buddy = nullptr;
    int base = 10;
    std::vector<UDACCEL> accel{{0, 1}};
};

// Accepts a range in either direction by clamping between the smaller and the larger bound. With
// the default 100..0, a value of 120 becomes 100 and -5 becomes 0.
int Clamp(const UpDownData& d, int value) {
    return std::clamp(value, std::min(d.minimum, d.maximum), std::max(d.minimum, d.maximum));
}

std::u16string Format(HWND updown, const UpDownData& d, int value) {
    // Hex shows the value as unsigned, with "0x" and at least four upper-case digits, so -1 shows
    // as 0xFFFFFFFF.
    if (d.base == 16) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
        return ToUtf16(text);
    }
    // Decimal formats the magnitude and adds the sign afterwards. The magnitude is taken in long
    // long so that negating INT_MIN cannot overflow.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    if (!(StyleOf(updown) & UDS_NOTHOUSANDS))
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<std::size_t>(at), ",");
    return ToUtf16((value < 0 ? "-" : "") + digits);
}

// The buddy's text as a number (thousands separators allowed); false when it is none.
bool ReadBuddy(const UpDownData& d, int& value) {
    if (!d.buddy)
        return false;
    std::u16string text = TextOf(d.buddy);
    std::string digits;
    // Commas and spaces are dropped. Any non-ASCII character becomes '?', which strtol cannot
    // parse, so the read fails.
    for (char16_t c : text)
        if (c != u',' && c != u' ')
            digits += static_cast<char>(c < 0x80 ? c : '?');
    if (digits.empty())
        return false;
    char* end = nullptr;
    // In base 16, strtol accepts an optional 0x prefix, so text written by Format reads back.
    long v = std::strtol(digits.c_str(), &end, d.base == 16 ? 16 : 10);
    // Text left after the number makes the read fail, and `value` is left untouched.
    if (*end)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Clamps the value, rewrites the buddy's text only under UDS_SETBUDDYINT, and repaints. The parent
// is not notified.
void SetPosition(HWND updown, UpDownData& d, int value) {
    d.position = Clamp(d, value);
    if (d.buddy && (StyleOf(updown) & UDS_SETBUDDYINT))
        SetWindowTextW(d.buddy, Format(updown, d, d.position).c_str());
    InvalidateRect(updown, nullptr, TRUE);
}

// Takes the window created just before as buddy, and sits at its side.
void AttachBuddy(HWND updown, UpDownData& d, HWND buddy) {
    // The buddy is stored even when no alignment style asks for it to be moved.
    d.buddy = buddy;
    DWORD style = StyleOf(updown);
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    RECT b{}, me = ClientRectOf(updown);
    auto w = Find(buddy, false);
    if (!w)
        return;
    {
        // The buddy's rectangle is copied under the table lock, and the windows are moved only
        // after the lock is released.
        std::lock_guard g(TableLock());
        b = w->rect;
    }
    LONG width = me.right;
    if (style & UDS_ALIGNRIGHT) {
        // The up-down keeps its client width and takes the buddy's height, overlapping the buddy
        // by 2 pixels. A buddy spanning 0..100 with an up-down 16 wide becomes 0..86, and the
        // up-down sits at 84..100.
        MoveWindow(buddy, b.left, b.top, b.right - b.left - width + 2, b.bottom - b.top, TRUE);
        MoveWindow(updown, b.right - width, b.top, width, b.bottom - b.top, TRUE);
    } else {
        MoveWindow(buddy, b.left + width - 2, b.top, b.right - b.left - width + 2, b.bottom - b.top, TRUE);
        MoveWindow(updown, b.left, b.top, width, b.bottom - b.top, TRUE);
    }
}

// Splits the client area into halves: top and bottom, or left and right under UDS_HORZ. The first
// half's arrow points up or left, the second's points down or right. The stock black brush and pen
// make Polygon draw solid black arrows.
void Paint(HWND updown, HDC hdc) {
    RECT client = ClientRectOf(updown);
    bool horizontal = (StyleOf(updown) & UDS_HORZ) != 0;
    RECT first = client, second = client;
    if (horizontal)
        first.right = second.left = client.right / 2;
    else
        first.bottom = second.top = client.bottom / 2;
    SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    for (int k = 0; k < 2; ++k) {
        RECT r = k ? second : first;
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        Draw3dFrame(hdc, r, false);
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        POINT arrow[3];
        if (horizontal)
            k ? (arrow[0] = {cx - 1, cy - 3}, arrow[1] = {cx - 1, cy + 3}, arrow[2] = {cx + 2, cy})
              : (arrow[0] = {cx + 1, cy - 3}, arrow[1] = {cx + 1, cy + 3}, arrow[2] = {cx - 2, cy});
        else
            k ? (arrow[0] = {cx - 3, cy - 1}, arrow[1] = {cx + 3, cy - 1}, arrow[2] = {cx, cy + 2})
              : (arrow[0] = {cx - 3, cy + 1}, arrow[1] = {cx + 3, cy + 1}, arrow[2] = {cx, cy - 2});
        Polygon(hdc, arrow, 3);
    }
}

} // namespace

bool UpDownUserSpin(HWND updown, bool up) {
    auto d = ControlOf<UpDownData>(updown);
    if (!d || !IsWindowEnabled(updown))
        return false;
    int current = d->position;
    // Text typed into the buddy takes effect before the step is applied.
    if ((StyleOf(updown) & UDS_SETBUDDYINT) && ReadBuddy(*d, current))
        d->position = Clamp(*d, current);
    // "Up" moves toward the maximum, so in a range that runs downward the
    // position falls: the proposed change carries that sign.
    int step = static_cast<int>(d->accel.empty() ? 1 : d->accel.front().nInc);
    int delta = (up ? step : -step) * (d->minimum > d->maximum ? -1 : 1);
    int low = std::min(d->minimum, d->maximum), high = std::max(d->minimum, d->maximum);
    int target = d->position + delta;
    // Past either end, without UDS_WRAP the target is clamped; with it, the target jumps to the
    // opposite end. For a range of 0..10 at 10 going up, wrapping gives 0, while clamping gives
    // 10, which equals the position, so nothing is sent.
    if (target < low || target > high) {
        if (!(StyleOf(updown) & UDS_WRAP))
            target = std::clamp(target, low, high);
        else
            target = target > high ? low : high;
    }
    if (target == d->position)
        return true;
    NMUPDOWN nm{};
    nm.iPos = d->position;
    nm.iDelta = target - d->position;
    // A nonzero reply refuses the change. Otherwise the parent may have rewritten iDelta, and that
    // delta is the one applied.
    if (NotifyParent(updown, nm.hdr, UDN_DELTAPOS))
        return true; // refused
    // The data is looked up again because the parent's handler ran in between. If the control's
    // data is gone, nothing more happens.
    auto again = ControlOf<UpDownData>(updown);
    if (!again)
        return true;
    // SetPosition clamps again, so a delta the parent enlarged still stays inside the range.
    SetPosition(updown, *again, again->position + nm.iDelta);
    UINT scroll = (StyleOf(updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND parent = ParentOf(updown)) {
        // Both scroll messages carry the position in the high word, cut to 16 bits.
        SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, again->position), reinterpret_cast<LPARAM>(updown));
        SendMessageW(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, again->position), reinterpret_cast<LPARAM>(updown));
    }
    return true;
}

LRESULT UpDownProc(HWND updown, UINT message, WPARAM wParam, LPARAM lParam) {
    // The data is created on the first message. If that fails, every message returns 0.
    auto d = EnsureControl<UpDownData>(updown);
    if (!d)
        return 0;
    switch (message) {
    case WM_CREATE:
        // The buddy is the window just before this one in z-order, normally the sibling created
        // just before it.
        if (StyleOf(updown) & UDS_AUTOBUDDY)
            AttachBuddy(updown, *d, GetWindow(updown, GW_HWNDPREV));
        return 0;
    case UDM_SETRANGE:
        // Unlike the trackbar, the low word is the maximum and the high word the minimum, both
        // sign-extended. The position is left as it is until the next set or spin clamps it.
        d->maximum = static_cast<SHORT>(LOWORD(lParam));
        d->minimum = static_cast<SHORT>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE:
        return MAKELRESULT(static_cast<WORD>(d->maximum), static_cast<WORD>(d->minimum));
    case UDM_SETRANGE32:
        d->minimum = static_cast<int>(wParam);
        d->maximum = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = d->minimum;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = d->maximum;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = d->position;
        // Returns the previous position. The 16-bit form sign-extends the low word of lParam.
        SetPosition(updown, *d, message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam));
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // The buddy's text is the position when the buddy shows it.
        bool error = false;
        // If the buddy's text does not parse, the position keeps its last value. The error is
        // reported as a high word of 1 for UDM_GETPOS, or as TRUE stored through lParam for
        // UDM_GETPOS32.
        if (d->buddy && (StyleOf(updown) & UDS_SETBUDDYINT)) {
            int value;
            error = !ReadBuddy(*d, value);
            if (!error)
                d->position = Clamp(*d, value);
        }
        if (message == UDM_GETPOS32) {
            if (lParam)
                *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
            return d->position;
        }
        return MAKELRESULT(static_cast<WORD>(d->position), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        // Returns the previous buddy. A null wParam clears the buddy without moving anything.
        AttachBuddy(updown, *d, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    case UDM_SETACCEL: {
        auto* accel = reinterpret_cast<const UDACCEL*>(lParam);
        // A null table or a count of zero is rejected, and the old table is kept.
        if (!accel || wParam == 0)
            return FALSE;
        d->accel.assign(accel, accel + wParam);
        return TRUE;
    }
    case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lParam);
        // Copies at most wParam entries but returns the full count, so a call with a zero count
        // tells the caller how many entries there are.
        std::size_t n = std::min<std::size_t>(wParam, d->accel.size());
        for (std::size_t i = 0; out && i < n; ++i)
            out[i] = d->accel[i];
        return static_cast<LRESULT>(d->accel.size());
    }
    case UDM_SETBASE: {
        // Any base other than 10 or 16 is ignored and returns 0.
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = d->base;
        d->base = static_cast<int>(wParam);
        return old;
    }
    case UDM_GETBASE:
        return d->base;
    case WM_LBUTTONDOWN: {
        RECT r = ClientRectOf(updown);
        // When vertical, the top half means up; under UDS_HORZ, the right half means up.
        bool up = (StyleOf(updown) & UDS_HORZ) ? GET_X_LPARAM(lParam) >= r.right / 2
                                                : GET_Y_LPARAM(lParam) < r.bottom / 2;
        UpDownUserSpin(updown, up);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(updown, &ps))
            Paint(updown, hdc);
        EndPaint(updown, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(updown, message, wParam, lParam);
    }
}

} // namespace platform::windows
