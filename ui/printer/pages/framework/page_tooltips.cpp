#include "pages/framework/page_tooltips.h"

#include <mutex>

#include "platform/bitmap_file.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/tooltips.h"
#include "platform/window.h"
#include "resources/printprops_ids.h"

namespace {

constexpr int kIconSize = 18;
constexpr int kTipWidth = 300;
constexpr COLORREF kTipBackground = RGB(255, 246, 216);

std::mutex gIconLock;
HICON gInfoIcon = nullptr; // kept for the life of the process

HICON InfoIcon(HINSTANCE bitmapLibrary) {
    std::lock_guard<std::mutex> hold(gIconLock);
    if (gInfoIcon == nullptr && bitmapLibrary != nullptr) {
        gInfoIcon = static_cast<HICON>(
            LoadImageW(bitmapLibrary, MAKEINTRESOURCEW(IDI_INFO), IMAGE_ICON, kIconSize, kIconSize, 0));
    }
    return gInfoIcon;
}

TOOLINFOW ToolOf(HWND dialog, HWND control) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    return tool;
}

} // namespace

void ShowInfoIcon(HWND dialog, int id, HINSTANCE bitmapLibrary) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        return;
    }
    // A missing icon leaves the control empty.
    if (HICON icon = InfoIcon(bitmapLibrary)) {
        SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    ShowWindow(control, SW_HIDE);
}

HWND CreateTooltip(HWND dialog, int id, HINSTANCE languageLibrary) {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&init);
    HWND control = GetDlgItem(dialog, id);
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                               languageLibrary, nullptr);
    if (tip == nullptr) {
        return nullptr;
    }
    SetWindowPos(tip, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (control != nullptr) {
        TOOLINFOW tool = ToolOf(dialog, control);
        SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    SendMessageW(tip, TTM_SETTIPBKCOLOR, kTipBackground, 0);
    return tip;
}

void RefreshTooltip(HWND dialog, HWND tooltip, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (tooltip == nullptr || control == nullptr || !IsWindowEnabled(control)) {
        return;
    }
    SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
    TOOLINFOW tool = ToolOf(dialog, control);
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}
