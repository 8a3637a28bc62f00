#include "setup_wizard/list_columns.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/window.h"

void FitNameColumn(HWND list, int least) {
    RECT client{};
    GetClientRect(list, &client);
    LONG others = 0;
    for (WPARAM column = 1; const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0); ++column)
        others += static_cast<LONG>(width);
    const LONG room = client.right - others - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const auto widest = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(std::max({static_cast<LONG>(least), room, widest}), 0));
}
