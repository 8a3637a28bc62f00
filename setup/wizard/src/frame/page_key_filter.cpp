#include "setup_wizard/page_key_filter.h"

#include <algorithm>

BOOL IsFilteredPageMessage(const MSG& msg, std::span<const WPARAM> keySet) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE || msg.wParam == VK_SPACE))
        return TRUE;
    if (msg.lParam == 0x2000)
        return TRUE;
    const bool keyMessage = msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
                            msg.message == WM_SYSKEYUP;
    return keyMessage && std::find(keySet.begin(), keySet.end(), msg.wParam) != keySet.end();
}
