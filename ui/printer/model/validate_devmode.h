// Repair of a private part: every field back into its range.
#pragma once

#include "devmode/record_fields.h"
#include "platform/win_errors.h"

// Repairs in place; never fails on contents. A favourite name longer than 32
// characters becomes string 202 of the language library. E_PENDING when no
// record is given.
HRESULT ValidatePrivateDevmode(devmode::Bytes priv);
