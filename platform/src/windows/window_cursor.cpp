// The standard cursors and the thread's current one.
#include "platform/window.h"

namespace {

// Stand-in handles: distinct, never dereferenced.
char g_arrow, g_hand;
thread_local HCURSOR t_cursor = nullptr;

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (!instance && name == IDC_ARROW)
        return reinterpret_cast<HCURSOR>(&g_arrow);
    if (!instance && name == IDC_HAND)
        return reinterpret_cast<HCURSOR>(&g_hand);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = t_cursor;
    t_cursor = cursor;
    return old;
}

HCURSOR GetCursor() { return t_cursor; }
