// How the installer's control classes take over a dialog's control: the
// object rides on the window as a property, its procedure in front of the
// control's own.
#pragma once

#include "platform/window.h"

// The control `id` of the dialog, now calling `procedure` first, with
// `object` under `property`; null when the dialog has no such control.
// `original` gets the control's own procedure.
HWND SubclassControl(HWND dialog, UINT id, const WCHAR* property, void* object, WNDPROC procedure,
                     WNDPROC& original);
// Gives the control its own procedure back, when it still exists.
void RestoreControl(HWND control, const WCHAR* property, WNDPROC original);
