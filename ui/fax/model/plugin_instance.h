// The plug-in's own module, whose string table holds the fallback texts.
#pragma once

#include "platform/win_types.h"

// The module set by the library's entry point; the program's own module
// until one is set (the static core's tests carry the texts themselves).
HINSTANCE FaxPropsInstance();
void SetFaxPropsInstance(HINSTANCE instance);
