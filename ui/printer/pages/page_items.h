// Several controls of a page enabled or disabled together; missing ones are
// skipped.
#pragma once

#include <span>

#include "platform/win_types.h"

void EnableItems(HWND dialog, std::span<const int> ids, bool on);
