// Control texts of a page by a table of string ids.
#pragma once

#include <cstddef>

#include "platform/win_types.h"

struct ControlText {
    HWND control;
    UINT stringId;
};

// Each control gets its text from the current resource module with the
// heading in place of "%Text%", or "Load String Error!" when the id is missing.
void SetControlTexts(const ControlText* table, std::size_t count);
