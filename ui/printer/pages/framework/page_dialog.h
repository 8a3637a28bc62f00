// Opening one of the pages' modal dialogs.
#pragma once

#include "platform/dialogs.h"

struct UI_CONTEXT;

// The dialog of template `templateId` of the context's language library,
// modal over `owner`, inside the pages' activation context; the dialog's
// result (-1 when it could not be shown, 0 without a context).
INT_PTR OpenPageDialog(HWND owner, UI_CONTEXT* context, int templateId, DLGPROC proc);
