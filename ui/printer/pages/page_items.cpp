/*
 * Enables or disables each listed dialog control, skipping ids with no control.
 */
#include "pages/page_items.h"

#include "platform/dialogs.h"
#include "platform/window.h"

void EnableItems(HWND dialog, std::span<const int> ids, bool on) {
    for (int id : ids) {
        if (HWND item = GetDlgItem(dialog, id))
            EnableWindow(item, on);
    }
}
