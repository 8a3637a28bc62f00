#include "setup_discovery/net_printer_record.h"

// The search over the sockets is not in place yet: it finds nothing.
void SearchNetworkPrinters(std::u16string_view, std::vector<NetPrinterRecord>& records) { records.clear(); }
