// Repair of a private part: every field back into its range.
#pragma once

#include <string_view>

#include "devmode/record_fields.h"
#include "platform/win_errors.h"

// Repairs in place; never fails on contents. `favoriteName` (string 202)
// replaces a favourite name longer than 32 characters. E_PENDING when no
// record is given.
HRESULT ValidatePrivateDevmode(devmode::Bytes priv, std::u16string_view favoriteName);
