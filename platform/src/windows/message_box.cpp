// Message boxes: nothing is shown; the test user answers (test_user.cpp),
// else the default button does. Every box is recorded.
#include <algorithm>

#include "platform/controls.h"
#include "platform/icons.h"
#include "platform/test_user.h"
#include "platform/window_picture.h"
#include "windows/controls_internal.h"
#include "windows/dialog_internal.h"
#include "windows/system_texts.h"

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

const char16_t* ButtonText(int id) {
    switch (id) {
    case IDCANCEL: return SystemTextOf(SystemText::cancel);
    case IDABORT: return SystemTextOf(SystemText::abort);
    case IDRETRY: return SystemTextOf(SystemText::retry);
    case IDIGNORE: return SystemTextOf(SystemText::ignore);
    case IDYES: return SystemTextOf(SystemText::yes);
    case IDNO: return SystemTextOf(SystemText::no);
    case IDTRYAGAIN: return SystemTextOf(SystemText::tryAgain);
    case IDCONTINUE: return SystemTextOf(SystemText::continueOn);
    default: return SystemTextOf(SystemText::ok);
    }
}

namespace {

// The stock icon a box's type names, if any.
HICON BoxIcon(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIconW(nullptr, IDI_HAND);
    case MB_ICONQUESTION: return LoadIconW(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIconW(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIconW(nullptr, IDI_ASTERISK);
    default: return nullptr;
    }
}

} // namespace

} // namespace platform::windows

namespace platform {

// The box is laid out as a plain dialog of the classic look: its text in
// the upper part, the buttons in a row at the bottom right (left when it
// reads right to left, which mirrors the whole box), each as wide as the
// widest of their words needs, the box as wide as the row. The text is
// measured as it is drawn: broken into lines no wider than 5/8 of the work
// area (3/4, then 7/8, when that makes the box taller than the work area),
// and the box is as tall as those lines, so no text is ever cut.
HWND CreateMessageBoxWindow(const MessageBoxRecord& box) {
    using windows::MessageBoxButtons;
    constexpr LONG kLeastWidth = 380, kMargin = 12, kLeastButtonWidth = 80, kButtonHeight = 24, kButtonGap = 6,
                   kButtonPadding = 8;
    const bool rtl = (box.type & MB_RTLREADING) != 0;
    HWND window = CreateWindowExW(rtl ? WS_EX_LAYOUTRTL : 0, u"#32770", box.caption.c_str(), WS_POPUP | WS_CAPTION,
                                  0, 0, kLeastWidth, 100, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return nullptr;
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const LONG frameWidth = frame.right - frame.left - client.right;
    const LONG frameHeight = frame.bottom - frame.top - client.bottom;
    const std::vector<int> buttons = MessageBoxButtons(box.type);
    LONG buttonWidth = kLeastButtonWidth;
    for (int id : buttons)
        buttonWidth = std::max(buttonWidth, windows::ControlTextWidth(window, windows::ButtonText(id)) + 2 * kButtonPadding);
    const LONG row = static_cast<LONG>(buttons.size()) * (buttonWidth + kButtonGap) - kButtonGap;
    // The box's icon leads its text.
    const HICON icon = windows::BoxIcon(box.type);
    const LONG iconSize = icon ? GetSystemMetrics(SM_CXICON) : 0;
    const LONG textLeft = icon ? 2 * kMargin + iconSize : kMargin;

    // The text's lines at the widest the box may take, and the box that holds them.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    RECT text{};
    LONG clientHeight = 0;
    for (LONG eighths : {5, 6, 7}) {
        const LONG most = std::max<LONG>(1, areaWidth * eighths / 8 - frameWidth - textLeft - kMargin);
        text = {0, 0, most, 0};
        HDC hdc = CreateCompatibleDC(nullptr);
        SelectObject(hdc, windows::ControlFont(window));
        DrawTextW(hdc, box.text.c_str(), static_cast<int>(box.text.size()), &text,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        DeleteDC(hdc);
        text.right = std::min(text.right, most);
        clientHeight = kMargin * 3 + std::max(text.bottom, iconSize) + kButtonHeight;
        if (clientHeight + frameHeight <= areaHeight)
            break;
    }
    const LONG clientWidth =
        std::max({kLeastWidth - frameWidth, textLeft + text.right + kMargin, row + 2 * kMargin});
    SetWindowPos(window, nullptr, 0, 0, clientWidth + frameWidth, clientHeight + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(window, &client);
    if (icon) {
        HWND picture = CreateWindowExW(0, u"Static", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin,
                                       iconSize, iconSize, window, nullptr, nullptr, nullptr);
        SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    // In the mirrored box the text's leading edge is its right one already.
    const bool alignRight = ((box.type & MB_RIGHT) != 0) != rtl;
    CreateWindowExW(0, u"Static", box.text.c_str(),
                    WS_CHILD | WS_VISIBLE | SS_NOPREFIX | (alignRight ? SS_RIGHT : SS_LEFT), textLeft, kMargin,
                    client.right - kMargin - textLeft, text.bottom, window, nullptr, nullptr, nullptr);
    LONG x = client.right - kMargin - row;
    for (int id : buttons) {
        CreateWindowExW(0, u"Button", windows::ButtonText(id), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x,
                        client.bottom - kMargin - kButtonHeight, buttonWidth, kButtonHeight, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        x += buttonWidth + kButtonGap;
    }
    return window;
}

bool PictureOfMessageBox(const MessageBoxRecord& box, Picture& out) {
    HWND window = CreateMessageBoxWindow(box);
    if (!window)
        return false;
    ShowWindow(window, SW_SHOWNA);
    const bool ok = PictureOfWindow(window, out);
    DestroyWindow(window);
    return ok;
}

} // namespace platform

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
    MessageBoxRecord record{owner, WideFrom(text), caption ? std::u16string(caption) : SystemTextOf(SystemText::error), type, answer, false};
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
