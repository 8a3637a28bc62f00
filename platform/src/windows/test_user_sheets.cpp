// The test user at a property sheet: its tabs and buttons, and the page shown.
#include "platform/test_user.h"
#include "windows/property_sheet_internal.h"

namespace platform {

bool TestUser::ChoosePage(HWND sheet, int index) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return tab && SelectTab(tab, index) && SendMessageW(tab, TCM_GETCURSEL, 0, 0) == index;
}

bool TestUser::PressSheetButton(HWND sheet, int id) { return Click(GetDlgItem(sheet, id)); }

HWND TestUser::CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

HWND TestUser::PageItem(HWND sheet, int id) { return GetDlgItem(CurrentPage(sheet), id); }

} // namespace platform
