#include "setup_discovery/network_search.h"
#include "setup_discovery/ping_address.h"

void SearchNetworkPrinters(std::u16string_view chosenModel, std::vector<NetPrinterRecord>& records, HANDLE stop) {
    SearchLimits limits; // one ceiling for the whole search
    limits.stop = stop;
    SearchNetworkPrinters(
        chosenModel, records,
        [&](const std::vector<std::u16string>& addresses) { return PingWithOwnStartup(addresses, limits); }, limits);
}
