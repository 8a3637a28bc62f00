// The standard cursors and the thread's current one.
#include <array>

#include "platform/resources.h"
#include "platform/window.h"

namespace {

// Stand-in handles: distinct, never dereferenced, one per standard cursor.
constexpr std::array<WORD, 14> kStandard = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                            32644, 32645, 32646, 32648, 32649, 32650, 32651};
char g_handles[kStandard.size()];
thread_local HCURSOR t_cursor = nullptr;

} // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (!instance && IS_INTRESOURCE(name))
        for (std::size_t i = 0; i < kStandard.size(); ++i)
            if (reinterpret_cast<ULONG_PTR>(name) == kStandard[i])
                return reinterpret_cast<HCURSOR>(&g_handles[i]);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = t_cursor;
    t_cursor = cursor;
    return old;
}

HCURSOR GetCursor() { return t_cursor; }
