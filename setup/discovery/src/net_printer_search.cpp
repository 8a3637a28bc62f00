#include "setup_discovery/found_printers.h"
#include "setup_discovery/local_network.h"
#include "setup_discovery/network_search.h"
#include "setup_discovery/search_settings.h"

void SearchNetworkPrinters(std::u16string_view chosenModel, NetPrinterList& records, const PingFunction& ping,
                           const SearchLimits& limits) {
    records.clear();
    const std::u16string platformType = ReadPlatformType(chosenModel);
    SearchPrintersIPv4(records, chosenModel, platformType, limits);
    RemoveDuplicateAddresses(records);
    KeepAnsweringPrinters(records, MachineAddress(), IsIPv6Only(), ping);
    if (records.empty() && !IsSnmpPlatform(platformType)) {
        SearchPrintersIPv6(records, chosenModel, limits);
        RemoveDuplicateAddresses(records);
    }
    AssignQueueNames(records);
}
