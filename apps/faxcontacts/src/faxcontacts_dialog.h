// The address book window (dialog 102) as far as the job hand-over needs
// it: the fax number, name and search boxes with their filters and tips,
// the tooltip buttons, Send, Cancel and help.
#pragma once

#include "hand_over.h"
#include "platform/win_types.h"

// Writes the cover page of this job; set by the cover page's module. While
// none is set the use-cover check box stays disabled.
extern CoverRenderer g_renderCoverFile;

INT_PTR FaxContactsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Cancel: the empty information file, then the window ends with IDCANCEL.
void OnCancel(HWND dialog);
