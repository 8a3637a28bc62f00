#include "setup_wizard/list_columns.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/window.h"

namespace {

// As wide as the widest cell of `column`, never less than `least`.
LONG FitColumn(HWND list, std::size_t column, LONG least, LONG room = 0) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(LVSCW_AUTOSIZE, 0));
    const auto widest = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0));
    const LONG width = std::max({least, room, widest});
    SendMessageW(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0));
    return width;
}

} // namespace

void FitColumns(HWND list, std::span<const int> least) {
    if (least.empty())
        return;
    LONG others = 0;
    for (std::size_t column = 1; column < least.size(); ++column)
        others += FitColumn(list, column, least[column]);
    RECT client{};
    GetClientRect(list, &client);
    FitColumn(list, 0, least[0], client.right - others - GetSystemMetrics(SM_CXVSCROLL));
}
