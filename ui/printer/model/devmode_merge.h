// Merge of a device mode that arrives from an application, the spooler or the
// printer's stored defaults into our working device mode.
#pragma once

#include "devmode/record_fields.h"
#include "platform/win_types.h"

// The public fields whose dmFields bit both records carry, each within its
// valid values. FALSE when the incoming dmDeviceName is empty.
BOOL MergePublicFields(devmode::Bytes own, devmode::ConstBytes incoming);

// `own` is a whole 5,064-byte working device mode; `incoming` the caller's
// record (empty: none, which changes nothing). A refused merge leaves `own`
// byte for byte as it was; an accepted one leaves it in our own format.
BOOL MergePrinterDevmode(devmode::Bytes own, devmode::ConstBytes incoming);
