// Message boxes: nothing is shown; the test user answers (test_user.cpp),
// else the default button does. Every box is recorded.
#include <algorithm>

#include "platform/test_user.h"
#include "windows/dialog_internal.h"

namespace platform::windows {

// The buttons of a box's type, in their order.
std::vector<int> MessageBoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

} // namespace platform::windows

using namespace platform;
using namespace platform::windows;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto buttons = MessageBoxButtons(type);
    std::size_t def = ((type & MB_DEFMASK) >> 8);
    int answer = buttons[def < buttons.size() ? def : 0];
    MessageBoxRecord record{owner, WideFrom(text), caption ? std::u16string(caption) : u"Error", type, answer, false};
    // The owner is disabled while the box is up, as for any modal window.
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    bool disabled = root && IsWindowEnabled(root);
    if (disabled)
        EnableWindow(root, FALSE);
    if (auto given = AnswerMessageBox(record)) {
        // Only a button the box has can answer it.
        if (std::find(buttons.begin(), buttons.end(), *given) != buttons.end()) {
            record.answer = *given;
            record.answered = true;
        }
    }
    if (disabled)
        EnableWindow(root, TRUE);
    RecordMessageBox(record);
    return record.answer;
}
