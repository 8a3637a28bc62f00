// Controls of a page by id: several enabled or disabled together, and a
// field's text. Missing controls are skipped.
#pragma once

#include <span>
#include <string>

#include "platform/win_types.h"

void EnableItems(HWND dialog, std::span<const int> ids, bool on);
// At most 260 characters, as the fields are read; empty for a missing control.
std::u16string FieldText(HWND dialog, int id);
