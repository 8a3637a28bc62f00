// The commit of the sheet's settings: on PSN_APPLY of every page, at the
// release of the first page when settings changed, and when the sheet hands
// its result to the plug-in.
#pragma once

#include "platform/win_types.h"

struct UI_CONTEXT;

// 0 for a null context, else 1. `page` may be null (no page answers then).
int ApplyDevmode(HWND page, UI_CONTEXT* context);
