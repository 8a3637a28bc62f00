/*
 * Lets an object handle a dialog control's messages first: SubclassControl hangs the object on the
 * control as a window property and swaps in a new window procedure, returning the old one, which
 * RestoreControl later puts back before removing the property.
 */
#include "subclass.h"

#include "platform/dialogs.h"

HWND SubclassControl(HWND dialog, UINT id, const WCHAR* property, void* object, WNDPROC procedure,
                     WNDPROC& original) {
    HWND control = GetDlgItem(dialog, static_cast<int>(id));
    if (!control)
        return nullptr;
    SetPropW(control, property, reinterpret_cast<HANDLE>(object));
    original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
    return control;
}

void RestoreControl(HWND control, const WCHAR* property, WNDPROC original) {
    if (!control || !IsWindow(control))
        return;
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(control, property);
}
