// Date pickers: the date the program sets tells nobody; the date the user
// picks tells the parent (DTN_DATETIMECHANGE).
#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/text.h"
#include "windows/controls_internal.h"

namespace platform::windows {
namespace {

// started marks that the date has been set to today on the first message. While none is true, date
// still holds the last real date.
struct DatePickerData : ControlData {
    bool started = false;
    bool none = false; // "no date" (DTS_SHOWNONE only)
    SYSTEMTIME date{};
    std::u16string format; // empty: the short date form
};

// A date counts as valid when it converts to a FILETIME, so, for example, day 30 of month 2 is
// rejected.
bool Valid(const SYSTEMTIME& date) {
    FILETIME ignored;
    return SystemTimeToFileTime(&date, &ignored) != FALSE;
}

// Compares down to the second; milliseconds and the weekday are ignored.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Left-pads with zeros: Padded(7, 2) gives "07", and longer numbers are kept whole.
std::u16string Padded(int value, std::size_t digits) {
    std::u16string text = ToUtf16(std::to_string(value));
    return text.size() < digits ? std::u16string(digits - text.size(), u'0') + text : text;
}

// The date in the picker's format, by default the short form year/month/day.
std::u16string Shown(const DatePickerData& d) {
    if (d.none)
        return {};
    // The default form does no padding, so month 3 and day 5 show as "3" and "5".
    if (d.format.empty())
        return ToUtf16(std::to_string(d.date.wYear) + "/" + std::to_string(d.date.wMonth) + "/" +
                       std::to_string(d.date.wDay));
    std::u16string out;
    const std::u16string& f = d.format;
    // Reads the format as runs of one character. A y run of 4 or more takes only 4, and what is
    // left becomes the next run. Shorter y runs and other characters are copied literally. M and d
    // runs take at most 2, so "ddd" with day 5 gives "05" then "5", that is "055".
    for (std::size_t i = 0; i < f.size();) {
        std::size_t run = f.find_first_not_of(f[i], i);
        run = (run == std::u16string::npos ? f.size() : run) - i;
        if (f[i] == u'y' && run >= 4) {
            run = 4;
            out += Padded(d.date.wYear, run);
        } else if (f[i] == u'M' || f[i] == u'd') {
            run = std::min<std::size_t>(run, 2);
            out += Padded(f[i] == u'M' ? d.date.wMonth : d.date.wDay, run);
        } else {
            out += f.substr(i, run);
        }
        i += run;
    }
    return out;
}

// Sets the date, or "no date" when `date` is null; false for a date that
// does not exist or "no date" on a picker without DTS_SHOWNONE.
bool Set(HWND picker, DatePickerData& d, const SYSTEMTIME* date) {
    // "No date" is allowed only with DTS_SHOWNONE, and it keeps the stored date. Setting a valid
    // date clears it.
    if (!date) {
        if (!(StyleOf(picker) & DTS_SHOWNONE))
            return false;
        d.none = true;
    } else {
        if (!Valid(*date))
            return false;
        d.date = *date;
        d.none = false;
    }
    InvalidateRect(picker, nullptr, TRUE);
    return true;
}

void Paint(HWND picker, HDC hdc, const DatePickerData& d) {
    RECT client = ClientRectOf(picker);
    FillRect(hdc, &client, GetSysColorBrush(IsWindowEnabled(picker) ? COLOR_WINDOW : COLOR_BTNFACE));
    Draw3dFrame(hdc, client, true);
    RECT text = client;
    InflateRect(&text, -3, -2);
    int arrow = client.bottom - client.top - 4;
    text.right -= arrow;
    DrawControlText(picker, hdc, Shown(d), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    // The drop-down button.
    RECT button{client.right - 2 - arrow, client.top + 2, client.right - 2, client.bottom - 2};
    FillRect(hdc, &button, GetSysColorBrush(COLOR_BTNFACE));
    Draw3dFrame(hdc, button, false);
    DrawControlText(picker, hdc, u"\u25BC", button, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
}

} // namespace

// Acts as if the user picked a date, or no date when date is null. Returns false if the control is
// missing or disabled or Set rejects the value. DTN_DATETIMECHANGE goes to the parent only when
// the shown state really changes, carrying GDT_NONE or GDT_VALID with the stored date.
bool DatePickerUserPick(HWND picker, const SYSTEMTIME* date) {
    auto d = ControlOf<DatePickerData>(picker);
    if (!d || !IsWindowEnabled(picker))
        return false;
    // Taken before Set. A real date changes the picker if none was shown or it differs. A null
    // date changes it only if a date was shown.
    bool changed = date ? (d->none || !Same(d->date, *date)) : !d->none;
    if (!Set(picker, *d, date))
        return false;
    if (changed) {
        NMDATETIMECHANGE change{};
        change.dwFlags = d->none ? GDT_NONE : GDT_VALID;
        change.st = d->date;
        NotifyParent(picker, change.nmhdr, DTN_DATETIMECHANGE);
    }
    return true;
}

LRESULT DatePickerProc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = EnsureControl<DatePickerData>(picker);
    if (!d)
        return 0;
    // Whatever the first message is, it sets the date to today's local time.
    if (!d->started) { // today, until told otherwise
        d->started = true;
        GetLocalTime(&d->date);
    }
    switch (message) {
    case DTM_GETSYSTEMTIME: {
        auto* out = reinterpret_cast<SYSTEMTIME*>(lParam);
        // A null buffer gives GDT_ERROR even when no date is shown.
        if (!out)
            return GDT_ERROR;
        if (d->none)
            return GDT_NONE;
        *out = d->date;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME: {
        auto* date = reinterpret_cast<const SYSTEMTIME*>(lParam);
        // Any wParam other than GDT_NONE passes the pointer on, and a null pointer then means "no
        // date". No notification is sent for program changes.
        if (wParam == GDT_VALID && !date)
            return FALSE;
        return Set(picker, *d, wParam == GDT_NONE ? nullptr : date) ? TRUE : FALSE;
    }
    case DTM_SETFORMATW:
        // A null lParam restores the default short form.
        d->format = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        InvalidateRect(picker, nullptr, TRUE);
        return TRUE;
    case WM_SETTEXT: // the text is the date's
        return FALSE;
    case WM_GETTEXT:
        // Copies the shown text into the caller's buffer of wParam characters.
        return CopyOut(Shown(*d), reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(Shown(*d).size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(picker, &ps))
            Paint(picker, hdc, *d);
        EndPaint(picker, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        // A click only takes focus; no list or calendar opens.
        if (IsWindowEnabled(picker))
            SetFocus(picker);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return DefWindowProcW(picker, message, wParam, lParam);
    }
}

} // namespace platform::windows
