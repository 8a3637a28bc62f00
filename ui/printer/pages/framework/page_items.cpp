#include "pages/framework/page_items.h"

#include "pages/framework/control_wrappers.h"

#include "platform/dialogs.h"
#include "platform/window.h"

void EnableItems(HWND dialog, std::span<const int> ids, bool on) {
    for (int id : ids) {
        if (HWND item = GetDlgItem(dialog, id))
            EnableWindow(item, on);
    }
}

std::u16string FieldText(HWND dialog, int id) {
    std::u16string text;
    CEditCtl field;
    if (field.Attach(dialog, id) != nullptr)
        field.GetText(text);
    return text;
}
