#include "setup_discovery/network_search.h"
#include "setup_discovery/ping_address.h"

void SearchNetworkPrinters(std::u16string_view chosenModel, std::vector<NetPrinterRecord>& records) {
    SearchNetworkPrinters(chosenModel, records, PingWithOwnStartup);
}
