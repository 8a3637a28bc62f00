// Merge of a device mode that arrives from an application, the spooler or the
// printer's stored defaults into our working device mode.
#pragma once

#include "devmode/record_fields.h"
#include "platform/win_types.h"

// `own` is a whole 5,064-byte working device mode; `incoming` the caller's
// record (empty: none, which changes nothing), of any public and private
// size: it is taken in the current form (TakeDevmode), and the public fields
// whose dmFields bit both records carry are merged, each brought to what the
// printer lists (listed_values.h); the paper is the one the incoming bits ask
// for (TakeAskedPaper), the private tray follows a source asked for. Its
// private part replaces ours only when it is ours. Refused (FALSE) without a
// device name or fields. A refused merge leaves `own` byte for byte as it
// was; an accepted one leaves it in our own format, one-sided on a one-sided
// paper or medium, its width and length named only for an own size.
BOOL MergePrinterDevmode(devmode::Bytes own, devmode::ConstBytes incoming);
