/*
 * Moves values between a dialog's controls and its members, and checks them, in the direction the
 * CDataExchange was built with. Every DDX_ and DDV_ call returns at once after the first Fail.
 * Once a check fails, nothing later is loaded or saved, and only one message box appears.
 * PrepareCtrl remembers the control it looked up. This lets a DDV call act on the control its DDX
 * call just handled, so a DDV call belongs right after its own DDX call.
 */
#include "classlib/data_exchange.h"

#include <charconv>
#include <string>

#include "classlib/dialog.h"
#include "platform/controls.h"
#include "platform/format.h"

namespace {

// A whole number in the int range, with optional spaces around and a sign.
bool ParseInt(std::u16string_view text, int& value) {
    // Any character outside ASCII makes the text invalid, so the narrowing copy can keep one byte
    // per character.
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    // Only spaces are trimmed, not tabs; empty or all-space text fails. For " 12 ", begin is 1 and
    // end is 2, so the parsed range is "12".
    size_t begin = narrow.find_first_not_of(' ');
    size_t end = narrow.find_last_not_of(' ');
    if (begin == std::string::npos)
        return false;
    const char* first = narrow.data() + begin;
    const char* last = narrow.data() + end + 1;
    // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over here.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // A number beyond the int range, such as 99999999999, gives result_out_of_range and fails.
    // Trailing non-digits leave ptr short of last and fail too.
    return ec == std::errc() && ptr == last;
}

bool IsRadioButton(HWND window) {
    char16_t className[16] = {};
    // Sixteen characters are enough to compare against "Button"; a longer class name is cut, and
    // the cut name cannot equal it.
    GetClassNameW(window, className, 16);
    // BS_TYPEMASK keeps only the button-type bits, so check boxes and push buttons of the same
    // class are refused.
    UINT type = static_cast<UINT>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
    return std::u16string_view(className) == u"Button" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

} // namespace

CDataExchange::CDataExchange(CDialog* dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    m_lastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    return m_lastControl;
}

// Only the first failure in an exchange shows a message box; later failures are ignored.
void CDataExchange::Fail(const std::u16string& message) {
    if (m_failed)
        return;
    m_failed = true;
    MessageBoxW(m_pDlgWnd->m_hWnd, message.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

void DDX_Text(CDataExchange* dx, int id, std::u16string& value) {
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    // A missing control is skipped silently, and the member keeps its value.
    if (!control)
        return;
    if (dx->m_bSaveAndValidate)
        value = classlib::WindowText(control);
    else
        SetWindowTextW(control, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    if (!control)
        return;
    if (!dx->m_bSaveAndValidate) {
        SetWindowTextW(control, platform::Format(u"%d", value).c_str());
        return;
    }
    // The result goes to a separate variable so the member keeps its old value when the text is
    // not a whole number.
    int parsed = 0;
    if (!ParseInt(classlib::WindowText(control), parsed))
        dx->Fail(u"Please enter a whole number.");
    else
        value = parsed;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->Failed())
        return;
    HWND control = dx->PrepareCtrl(id);
    if (!control)
        return;
    // On save the member takes BM_GETCHECK's answer as it is, so a three-state box can store
    // BST_INDETERMINATE.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Treats the radio buttons from firstId onward, in window order, as one group, and the index as a
// position in it. On load with index 1, the second button is checked and the rest unchecked; -1
// unchecks them all. On save, the first checked button's position is stored, or -1 when none is
// checked.
void DDX_Radio(CDataExchange* dx, int firstId, int& index) {
    if (dx->Failed())
        return;
    HWND button = dx->PrepareCtrl(firstId);
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        index = -1;
    int i = 0;
    for (; button && IsRadioButton(button); button = GetWindow(button, GW_HWNDNEXT), ++i) {
        // WS_GROUP on any button after the first starts the next group, so a following one-button
        // group, such as the staple button, is not counted.
        if (i > 0 && (GetWindowLongW(button, GWL_STYLE) & WS_GROUP))
            break;
        if (dx->m_bSaveAndValidate) {
            if (SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED && index < 0)
                index = i;
        } else {
            SendMessageW(button, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binds only a control object that is not yet bound, so repeated exchanges in either direction
    // do not bind it again. A refused SubclassWindow is not reported.
    if (dx->Failed() || control.m_hWnd)
        return;
    if (HWND window = dx->PrepareCtrl(id))
        control.SubclassWindow(window);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    // Range checks run only on save, on the member the preceding DDX call has just set.
    if (dx->Failed() || !dx->m_bSaveAndValidate)
        return;
    if (value < minValue || value > maxValue)
        dx->Fail(platform::Format(u"Please enter a number from %d to %d.", minValue, maxValue));
}

void DDV_MaxChars(CDataExchange* dx, const std::u16string& value, int maxChars) {
    if (dx->Failed())
        return;
    if (!dx->m_bSaveAndValidate) {
        // The last control is the edit box DDX_Text just filled.
        if (HWND control = dx->LastControl())
            SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
        return;
    }
    // Length is counted in UTF-16 code units.
    if (value.size() > static_cast<size_t>(maxChars))
        dx->Fail(platform::Format(u"Please enter no more than %d characters.", maxChars));
}
