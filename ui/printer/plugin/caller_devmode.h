// Device modes handed in by callers: a record whose extent is its own
// dmSize + dmDriverExtra.
#pragma once

#include <vector>

#include "devmode/record_fields.h"
#include "platform/records.h"

// The caller's record as bytes; empty for none.
devmode::ConstBytes CallerDevmode(const DEVMODEW* dm);
devmode::Bytes CallerDevmode(DEVMODEW* dm);

// The driver's default device mode for the device name, with `incoming`
// merged in when given. Empty when the defaults cannot be built; `merged`
// tells whether the merge took (true without `incoming`).
std::vector<BYTE> DefaultDevmodeWith(LPCWSTR deviceName, const DEVMODEW* incoming, bool& merged);
